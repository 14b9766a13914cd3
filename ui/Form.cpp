/*
 * Runs a top-level window: creates it from a style, shows, centres and closes it, and handles its
 * activation and page keys. ShowModal and Close work together through two flags: ShowModal sets
 * modal_ and pumps messages, and Close, seeing it, only sets modalDone_, so that the loop ends and
 * ShowModal does the hiding. Outside a modal run, Close ends the application for the main form and
 * hides any other form.
 */
#include "ui/Form.h"

#include <stdexcept>
#include <vector>

#include "ui/Application.h"
#include "ui/PageControl.h"

namespace ui {

namespace {

DWORD StyleFor(const FormStyle& s) {
    switch (s.border) {
    case FormBorder::Single:
        return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    case FormBorder::Dialog:
        return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    case FormBorder::None:
        return WS_POPUP | WS_CLIPCHILDREN;
    }
    return 0;
}

DWORD ExStyleFor(const FormStyle& s) {
    DWORD ex = WS_EX_CONTROLPARENT;
    if (s.border == FormBorder::Dialog) ex |= WS_EX_DLGMODALFRAME;
    if (s.topMost) ex |= WS_EX_TOPMOST;
    if (s.toolWindow) ex |= WS_EX_TOOLWINDOW;
    return ex;
}

}  // namespace

Form::Form(const char* className, std::string name, std::string caption, int clientWidth, int clientHeight,
           FormStyle style, HWND owner)
    : Control(nullptr, std::move(name)), style_(StyleFor(style)), exStyle_(ExStyleFor(style)), centred_(style.centred) {
    // The rectangle grows from the client area to the whole window, so left and top can become
    // negative and the size is the difference of the edges. SetClientSize repeats this with the
    // styles kept here.
    RECT r{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&r, style_, FALSE, exStyle_);
    CreateOwn(className, style_, exStyle_, {0, 0, r.right - r.left, r.bottom - r.top}, caption, owner);
}

void Form::SetClientSize(int width, int height) {
    RECT r{0, 0, width, height};
    ::AdjustWindowRectEx(&r, style_, FALSE, exStyle_);
    SetSize(r.right - r.left, r.bottom - r.top);
}

void Form::CentreOnScreen() {
    const Bounds b = GetBounds();
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    // A window 400 wide on a screen 1920 wide goes to (1920 - 400) / 2 = 760.
    SetPosition((screenWidth - b.width) / 2, (screenHeight - b.height) / 2);
}

void Form::SetVisible(bool visible) {
    // A repeated request neither centres the form nor fires onShow again.
    if (visible == Visible()) return;
    if (visible) {
        if (!shownOnce_ && centred_) CentreOnScreen();
        shownOnce_ = true;
        ::ShowWindow(Handle(), (exStyle_ & WS_EX_TOPMOST) && (exStyle_ & WS_EX_TOOLWINDOW) ? SW_SHOWNA : SW_SHOW);
        if (onShow) onShow();
    } else {
        ::ShowWindow(Handle(), SW_HIDE);
    }
}

void Form::ShowModal() {
    if (Visible()) throw std::runtime_error("Cannot make a visible window modal");
    auto& app = Application::Current();
    // Every other enabled top-level window of this thread waits for this one.
    std::vector<HWND> disabled;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM param) -> BOOL {
            auto* list = reinterpret_cast<std::vector<HWND>*>(param);
            // Windows already disabled are left out, so those that an outer modal form disabled
            // stay so when this one ends. This form is still hidden here and is not listed itself.
            if (::IsWindowVisible(w) && ::IsWindowEnabled(w)) list->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&disabled));
    for (HWND w : disabled) ::EnableWindow(w, FALSE);
    modal_ = true;
    modalDone_ = false;
    try {
        Show();
        // Ends when Close sets modalDone_, or when HandleOneMessage returns false.
        while (!modalDone_ && app.HandleOneMessage()) {
        }
    } catch (...) {
        modal_ = false;
        for (HWND w : disabled) ::EnableWindow(w, TRUE);
        throw;
    }
    modal_ = false;
    // Enabled before the form hides: if the others were still disabled, the system could activate
    // another program's window instead.
    for (HWND w : disabled) ::EnableWindow(w, TRUE);
    Hide();
    if (app.MainForm() && app.MainForm() != this && app.MainForm()->Visible())
        ::SetActiveWindow(app.MainForm()->Handle());
}

void Form::Close() {
    CloseAction action = CloseAction::Hide;
    // The handler runs before any state changes, and None leaves the form open, modal or not.
    if (onClose) onClose(action);
    if (action == CloseAction::None) return;
    auto& app = Application::Current();
    if (modal_) {
        modalDone_ = true;
    } else if (app.MainForm() == this) {
        app.Terminate();
    } else {
        Hide();
    }
}

void Form::Paint(HDC dc) {
    RECT r;
    ::GetClientRect(Handle(), &r);
    ::FillRect(dc, &r, BackgroundBrush());
}

LRESULT Form::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // Default handling would destroy the window; Close decides what happens instead.
        Close();
        return 0;
    case WM_HOTKEY:
        if (onHotkey) onHotkey(int(wParam));
        return 0;
    case WM_ACTIVATEAPP:
        if (Application::Exists()) Application::Current().NoteActivation(wParam != FALSE);
        return 0;
    case WM_ACTIVATE:
        // Give the focus back to the control that had it when the window was left.
        if (LOWORD(wParam) != WA_INACTIVE) {
            // The remembered control may have been destroyed since, so it is checked first.
            // Returning here skips the default handling, which would put the focus on the form
            // itself.
            if (lastFocus_ && ::IsWindow(lastFocus_) && ::IsChild(window, lastFocus_)) {
                ::SetFocus(lastFocus_);
                return 0;
            }
        } else {
            HWND focus = ::GetFocus();
            if (focus && ::IsChild(window, focus)) lastFocus_ = focus;
        }
        break;
    default:
        break;
    }
    return DefaultHandling(window, message, wParam, lParam);
}

namespace {

// Searches depth first in child order. A page control that qualifies is returned before its own
// children are looked at, so an outer one wins over one nested in it.
PageControl* FirstPageControl(const Control& root) {
    for (Control* child : root.Children()) {
        if (auto* pages = dynamic_cast<PageControl*>(child); pages && pages->Visible() && pages->Enabled())
            return pages;
        if (PageControl* inner = FirstPageControl(*child)) return inner;
    }
    return nullptr;
}

}  // namespace

bool Form::HandlePageKey(WPARAM key) {
    // Ctrl together with Alt is left alone; AltGr arrives as that pair.
    if (!(::GetKeyState(VK_CONTROL) & 0x8000) || (::GetKeyState(VK_MENU) & 0x8000)) return false;
    int step = 0;
    if (key == VK_TAB) step = (::GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1;
    else if (key == VK_NEXT) step = 1;
    else if (key == VK_PRIOR) step = -1;
    if (step == 0) return false;
    PageControl* pages = FirstPageControl(*this);
    if (!pages || pages->PageCount() < 2) return false;
    const int count = pages->PageCount();
    // Adding count keeps the sum from going negative, as % would keep the sign. With 3 pages, back
    // from 0 is (0 - 1 + 3) % 3 = 2, and forward from 2 is (2 + 1 + 3) % 3 = 0.
    pages->SelectAsUser((pages->ActivePageIndex() + step + count) % count);
    return true;
}

}  // namespace ui
