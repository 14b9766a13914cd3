#pragma once
// The application object: the hidden "TApplication" window that carries the title,
// the message loop, activation events, timers and the general error handler.
#include <windows.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace ui {

class Form;

class Application : public Control {
public:
    // One per program; common controls are initialised here. iconResourceId is
    // the icon of every window (0: the system's).
    explicit Application(std::string title, int iconResourceId = 0);
    ~Application() override;
    static Application& Current();
    static bool Exists();

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title);

    // Forms made here are destroyed by DestroyForms, last made first; the first
    // one made is the main form.
    template <typename F, typename... Args>
    F& CreateForm(Args&&... args) {
        auto form = std::make_unique<F>(std::forward<Args>(args)...);
        F& ref = *form;
        AddForm(std::move(form));
        return ref;
    }
    Form* MainForm() const { return mainForm_; }
    void SetMainForm(Form* form) { mainForm_ = form; }
    void DestroyForms();

    // Runs the message loop until Terminate.
    void Run();
    // Handles every message already waiting, then returns.
    void ProcessMessages();
    // Waits for and handles one message; false once the program is ending.
    bool HandleOneMessage();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Fires on every activation of the program, the first one included.
    std::function<void()> onActivate;
    // Called by the window procedure and timers for an exception out of a handler.
    void HandleException(std::exception_ptr error);
    // Shows an error in an error box; replaceable for tests.
    std::function<void(const std::string& message)> showError;

    // Called by top-level windows for WM_ACTIVATEAPP.
    void NoteActivation(bool active);

    // Timers run on the application window; the callback may throw.
    UINT_PTR StartTimer(UINT intervalMs, std::function<void()> callback);
    void StopTimer(UINT_PTR id);

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AddForm(std::unique_ptr<Form> form);
    // The form a user activating the program should land in, if any.
    Form* FrontForm() const;
    void Dispatch(MSG& msg);

    std::string title_;
    std::vector<std::unique_ptr<Form>> forms_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    bool active_ = false;
    std::map<UINT_PTR, std::function<void()>> timers_;
    UINT_PTR nextTimer_ = 1;
};

}  // namespace ui
