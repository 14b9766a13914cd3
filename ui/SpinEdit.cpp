/*
 * Combines an edit box and an up-down control in one container, with model_ holding the text and
 * the number rules. Typing is checked on WM_CHAR, lands in the edit box and reaches the model
 * through EN_CHANGE. Steps from the arrow keys or buttons go the other way: the model changes
 * first and ShowModelText copies its text out. showing_ keeps that copy from being read back as
 * typing. When the focus leaves the container, the model settles its value after the exit
 * handling.
 */
#include "ui/SpinEdit.h"
#include "ui/Unicode.h"

#include <commctrl.h>

#include <algorithm>

namespace ui {

namespace {

constexpr char kClassName[] = "LumigrabSpinEdit";
constexpr int kSpinWidth = 15;

}  // namespace

// Without an initial value the box starts at minValue.
SpinEdit::SpinEdit(Control& parent, std::string name, Bounds bounds, int minValue, int maxValue, int increment)
    : SpinEdit(parent, std::move(name), bounds, minValue, maxValue, increment, minValue) {}

SpinEdit::SpinEdit(Control& parent, std::string name, Bounds bounds, int minValue, int maxValue, int increment,
                   int initial)
    : Control(&parent, std::move(name)), model_(minValue, maxValue, increment, initial) {
    // Tab navigation looks inside the container and stops at the edit box.
    CreateOwn(kClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, bounds);
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    edit_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, Wide(model_.Text()).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0, Handle(), nullptr, instance,
                              nullptr);
    // No buddy styles are set, so the up-down control neither writes into the edit box nor handles
    // its arrow keys; both are done here.
    spin_ = ::CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Handle(), nullptr,
                              instance, nullptr);
    // The buttons step through our own rule, so the up-down control keeps no range of its own.
    ::SendMessageA(spin_, UDM_SETRANGE32, WPARAM(-1000000), LPARAM(1000000));
    ::SendMessageA(edit_, EM_SETLIMITTEXT, SpinEditModel::kMaxTypedLength, 0);
    ::SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(font_)), FALSE);
    // From here on the edit box's messages come through HandleMessage too, with window set to
    // edit_.
    AdoptPart(edit_);
    // Both parts were created with zero size and get their place only now.
    LayoutParts();
}

void SpinEdit::LayoutParts() {
    RECT client;
    ::GetClientRect(Handle(), &client);
    // A client width of 60 gives an edit box of 45 with the buttons at x = 45; below 15 the edit
    // box gets width 0, not a negative one.
    const int editWidth = std::max(0, int(client.right) - kSpinWidth);
    ::MoveWindow(edit_, 0, 0, editWidth, client.bottom, TRUE);
    ::MoveWindow(spin_, editWidth, 0, kSpinWidth, client.bottom, TRUE);
}

void SpinEdit::SetBounds(Bounds bounds) {
    Control::SetBounds(bounds);
    // The container must have its new size first, because LayoutParts measures its client area.
    LayoutParts();
}

void SpinEdit::SetFont(const FontSpec& font) {
    Control::SetFont(font);
    ::SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(font_)), TRUE);
}

// Disabling a parent blocks input to its children but does not draw them as disabled, so both
// parts are switched too.
void SpinEdit::SetEnabled(bool enabled) {
    Control::SetEnabled(enabled);
    ::EnableWindow(edit_, enabled);
    ::EnableWindow(spin_, enabled);
}

void SpinEdit::SetValue(int value) {
    model_.SetValue(value);
    ShowModelText();
}

void SpinEdit::SetText(std::string_view text) {
    model_.SetText(std::string(text));
    ShowModelText();
}

// SetWindowText sends EN_CHANGE before it returns, so the flag needs to cover just this call.
void SpinEdit::ShowModelText() {
    showing_ = true;
    ::SetWindowTextA(edit_, model_.Text().c_str());
    showing_ = false;
}

// Any direction not above zero steps down. onChange fires after each step, even if the model's
// text stayed the same.
void SpinEdit::Step(int direction) {
    if (direction > 0) {
        model_.StepUp();
    } else {
        model_.StepDown();
    }
    ShowModelText();
    ::SendMessageA(edit_, EM_SETSEL, 0, -1);
    if (onChange) onChange();
}

std::string SpinEdit::EditText() const {
    const int length = ::GetWindowTextLengthA(edit_);
    // GetWindowTextA also writes a closing zero: "42" needs three bytes, and the resize then cuts
    // back to the two copied.
    std::string text(std::size_t(length) + 1, '\0');
    text.resize(std::size_t(::GetWindowTextA(edit_, text.data(), length + 1)));
    return text;
}

// Moves between the container and its own parts do not count as leaving; a null newFocus, meaning
// no window of this thread gets the focus, does.
bool SpinEdit::LeavesControl(HWND newFocus) const {
    return newFocus != Handle() && !(newFocus && ::IsChild(Handle(), newFocus));
}

LRESULT SpinEdit::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == Handle()) {
        switch (message) {
        case WM_SETFOCUS: {
            // The edit box takes the focus over; the entry counts once, when it comes from outside.
            const bool entering = LeavesControl(reinterpret_cast<HWND>(wParam));
            ::SetFocus(edit_);
            if (entering) FireEnter();
            return 0;
        }
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->hwndFrom == spin_ && header->code == UDN_DELTAPOS) {
                // The up-down control counts downwards for its upper arrow.
                const auto* delta = reinterpret_cast<NMUPDOWN*>(lParam);
                if (!::IsWindowEnabled(Handle())) return 1;
                if (!Focused()) ::SetFocus(edit_);
                // The range set in the constructor rises from low to high, so the upper arrow
                // gives a positive iDelta. Only its sign counts: a delta of 5 from a button held
                // down is still one step.
                Step(delta->iDelta > 0 ? 1 : -1);
                return 1;  // the control keeps no position of its own
            }
            break;
        }
        case WM_COMMAND:
            if (reinterpret_cast<HWND>(lParam) == edit_ && HIWORD(wParam) == EN_CHANGE && !showing_) {
                // Paste and undo raise EN_CHANGE as well as typing, so the whole text is read
                // again instead of following single keys.
                model_.SetText(EditText());
                if (onChange) onChange();
                return 0;
            }
            break;
        default:
            break;
        }
        return DefaultHandling(window, message, wParam, lParam);
    }

    // The edit box.
    switch (message) {
    case WM_CHAR: {
        // These must reach the default handling, or backspace and the clipboard keys would stop
        // working.
        if (wParam < 32) break;  // backspace and control keys
        if (wParam > 127) {  // never a digit or a sign
            ::MessageBeep(MB_OK);
            return 0;
        }
        // The checks above leave 32 to 127, so the cast loses nothing.
        const char ch = char(wParam);
        DWORD start = 0, end = 0;
        ::SendMessageA(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // The model is asked before the edit box changes, and gets the selection because the
        // character would replace it: 9 typed over the "23" of "1234" gives "194". An accepted
        // character goes on to the default handling, which inserts it.
        if (!model_.AcceptsTyping(EditText(), start, end, ch)) {
            ::MessageBeep(MB_OK);
            return 0;
        }
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            Step(wParam == VK_UP ? 1 : -1);
            // Returning here keeps the edit box from also moving its caret.
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        if (LeavesControl(reinterpret_cast<HWND>(wParam))) {
            // onExit sees the typed value; the clamp follows even when it fails.
            struct ClampAfterwards {
                SpinEdit& box;
                ~ClampAfterwards() {
                    // Runs after DefaultHandling has returned or thrown. The model settles first,
                    // then its text is shown with showing_ set, so the correction does not fire
                    // onChange from the EN_CHANGE branch.
                    box.model_.Leave();
                    box.ShowModelText();
                }
            } clamp{*this};
            return DefaultHandling(window, message, wParam, lParam);
        }
        break;
    default:
        break;
    }
    return DefaultHandling(window, message, wParam, lParam);
}

}  // namespace ui
