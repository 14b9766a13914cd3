/*
 * Runs the program's message loop around one hidden window and owns the forms, the timers and the
 * last-resort error report. A message taken from the queue goes through Dispatch, which offers it
 * to page keys and dialog navigation before the window procedures see it. The loops end through
 * terminated_, which is set when a loop takes out WM_QUIT or when waiting for a message fails. The
 * single instance is reached through g_application, set last in the constructor and cleared last
 * in the destructor body.
 */
#include "ui/Application.h"

#include <commctrl.h>

#include <stdexcept>

#include "ui/Form.h"
#include "ui/Unicode.h"
#include "ui/WindowNames.h"

namespace ui {

namespace {
Application* g_application = nullptr;
constexpr UINT kActivateMainForm = WM_APP + 1;
}

Application::Application(std::string title, int iconResourceId)
    : Control(nullptr, "Application"), title_(std::move(title)) {
    if (g_application) throw std::logic_error("A second application object");
    // Must come before CreateOwn, because a window class takes its icon when it is registered.
    SetClassIcon(iconResourceId);
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&init);
    // Hidden, unowned and off-screen: it exists to carry the title for the
    // single-instance check and to host timers.
    CreateOwn(kApplicationClass, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, {0, 0, 0, 0}, title_);
    // The owner is looked up at the time of the error, so the box also works before a main form
    // exists and after it is gone.
    showError = [this](const std::string& message) {
        HWND owner = mainForm_ ? mainForm_->Handle() : nullptr;
        ::MessageBoxW(owner, Wide(message).c_str(), Wide(title_).c_str(), MB_OK | MB_ICONERROR);
    };
    g_application = this;
}

Application::~Application() {
    // Forms go first, while the window and Current() still work for their onDestroy handlers. The
    // hidden window itself is destroyed later, by the Control destructor.
    DestroyForms();
    for (const auto& [id, callback] : timers_) ::KillTimer(Handle(), id);
    g_application = nullptr;
}

Application& Application::Current() {
    if (!g_application) throw std::logic_error("No application object");
    return *g_application;
}

bool Application::Exists() { return g_application != nullptr; }

void Application::SetTitle(std::string title) {
    title_ = std::move(title);
    SetText(title_);
}

Form* Application::FrontForm() const {
    // Searched from the newest form back, so with two modal forms open the one made last wins.
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        if ((*it)->Modal() && (*it)->Visible()) return it->get();
    return mainForm_ && mainForm_->Visible() ? mainForm_ : nullptr;
}

void Application::AddForm(std::unique_ptr<Form> form) {
    if (!mainForm_) mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

void Application::DestroyForms() {
    while (!forms_.empty()) {
        // Taken off the list before its handler runs, so the loop makes progress even if the
        // handler throws. The form dies at the end of this round, after mainForm_ has stopped
        // pointing to it.
        std::unique_ptr<Form> form = std::move(forms_.back());
        forms_.pop_back();
        if (form->onDestroy) {
            try {
                form->onDestroy();
            } catch (...) {
                HandleException(std::current_exception());
            }
        }
        if (form.get() == mainForm_) mainForm_ = nullptr;
    }
}

void Application::Dispatch(MSG& msg) {
    // Tab and arrow navigation between the controls of the window in front.
    HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    // Page keys are offered to the form before IsDialogMessageW can consume them.
    if (root && msg.message == WM_KEYDOWN)
        if (auto* form = dynamic_cast<Form*>(FromHandle(root)); form && form->HandlePageKey(msg.wParam)) return;
    if (root && FromHandle(root) && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST &&
        ::IsDialogMessageW(root, &msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

bool Application::HandleOneMessage() {
    if (terminated_) return false;
    MSG msg;
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the program's loop.
    if (got <= 0) {
        terminated_ = true;
        return false;
    }
    Dispatch(msg);
    return !terminated_;
}

void Application::Run() {
    while (HandleOneMessage()) {
    }
}

void Application::ProcessMessages() {
    MSG msg;
    while (!terminated_ && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessageW hands out WM_QUIT like an ordinary message, so it has to be recognised
        // here.
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            break;
        }
        Dispatch(msg);
    }
}

void Application::Terminate() {
    // Only asks for the end: Terminated() stays false until a loop takes out the WM_QUIT.
    if (!terminated_) ::PostQuitMessage(0);
}

void Application::HandleException(std::exception_ptr error) {
    std::string message = "Unknown error";
    // Rethrowing is the way to read an exception_ptr; something not derived from std::exception
    // keeps the default text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    try {
        if (showError) showError(message);
    } catch (...) {
        // The error report itself failed; nothing else can be done.
    }
}

void Application::NoteActivation(bool active) {
    // Several top-level windows may report the same activation, and only a real change counts.
    if (active == active_) return;
    active_ = active;
    if (active && onActivate) onActivate();
}

UINT_PTR Application::StartTimer(UINT intervalMs, std::function<void()> callback) {
    // Ids count upwards and are not handed out again, so a WM_TIMER still queued for a stopped
    // timer finds no entry and is ignored.
    const UINT_PTR id = nextTimer_++;
    timers_[id] = std::move(callback);
    ::SetTimer(Handle(), id, intervalMs, nullptr);
    return id;
}

void Application::StopTimer(UINT_PTR id) {
    if (timers_.erase(id)) ::KillTimer(Handle(), id);
}

LRESULT Application::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER: {
        const auto it = timers_.find(wParam);
        if (it != timers_.end()) {
            auto callback = it->second;  // the callback may stop its own timer
            callback();
        }
        return 0;
    }
    case WM_ACTIVATEAPP:
        NoteActivation(wParam != FALSE);
        return 0;
    case WM_ACTIVATE:
        // Brought to the front (a second instance asks so): the window the user
        // works in takes over, a modal form before the main form it disables.
        if (LOWORD(wParam) != WA_INACTIVE) ::PostMessageW(window, kActivateMainForm, 0, 0);
        return 0;
    case kActivateMainForm:
        if (Form* target = FrontForm()) ::SetForegroundWindow(target->Handle());
        return 0;
    case WM_CLOSE:
        // Closing the hidden window means closing the main form; the hidden window itself stays.
        if (mainForm_) mainForm_->Close();
        return 0;
    default:
        return DefaultHandling(window, message, wParam, lParam);
    }
}

}  // namespace ui
