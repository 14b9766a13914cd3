#pragma once
// Top-level windows: fixed client size, centred when first shown (unless the style
// says the program places it), modal showing.
#include <windows.h>

#include <functional>
#include <string>

#include "ui/Control.h"

namespace ui {

enum class FormBorder {
    Single,      // caption, system menu and minimise box; not resizable
    Dialog,      // caption and system menu only
    None,        // no frame at all
};

enum class CloseAction { None, Hide };

struct FormStyle {
    FormBorder border = FormBorder::Single;
    bool topMost = false;
    bool toolWindow = false;  // no taskbar button
    bool centred = true;      // centred on the screen when first shown; else where it was put
};

class Form : public Control {
public:
    // className is the window class registered for this form.
    Form(const char* className, std::string name, std::string caption, int clientWidth, int clientHeight,
         FormStyle style = {}, HWND owner = nullptr);

    void SetClientSize(int width, int height);
    void SetVisible(bool visible) override;
    // Shows the form with every other form of the program disabled until it closes.
    void ShowModal();
    bool Modal() const { return modal_; }
    // Asks the form to close, the path of the close box.
    void Close();

    // Fired by Close; the action says what happens next (the main form ends the program).
    std::function<void(CloseAction& action)> onClose;
    std::function<void()> onShow;
    // Fired before the window is destroyed at program end.
    std::function<void()> onDestroy;
    // A hotkey registered for this window was pressed; the argument is its identifier.
    std::function<void(int id)> onHotkey;

    void Paint(HDC dc) override;

    // Ctrl+Tab and Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp turn the pages of
    // the form's page control, through its guard as a click does. True when the
    // key was one of them and a page control took it.
    bool HandlePageKey(WPARAM key);

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CentreOnScreen();
    DWORD style_ = 0;
    DWORD exStyle_ = 0;
    bool centred_ = true;
    bool shownOnce_ = false;
    bool modal_ = false;
    bool modalDone_ = false;
    HWND lastFocus_ = nullptr;
};

}  // namespace ui
