#include "ui/LookupComboBox.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "ui/Unicode.h"

namespace ui {

namespace {

// The edit box counts UTF-16 units, the model UTF-8 bytes.
std::size_t BytesBefore(const std::string& utf8, std::size_t units) {
    return Utf8(std::wstring_view(Wide(utf8)).substr(0, units)).size();
}
std::size_t UnitsBefore(const std::string& utf8, std::size_t bytes) {
    return Wide(std::string_view(utf8).substr(0, std::min(bytes, utf8.size()))).size();
}

bool IsHighSurrogate(WPARAM unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(WPARAM unit) { return unit >= 0xDC00 && unit < 0xE000; }

// The order of the system's sorted lists: alphabetical by the user's locale, without
// regard to case.
int SystemOrder(std::string_view a, std::string_view b) {
    const std::wstring wa = Wide(a), wb = Wide(b);
    return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wa.data(), int(wa.size()), wb.data(), int(wb.size())) -
           CSTR_EQUAL;
}

}  // namespace

// Not CBS_SORT: the model keeps the order, the system's.
LookupComboBox::LookupComboBox(Control& parent, std::string name, Bounds bounds, int dropDownCount)
    : ComboBox(parent, std::move(name), bounds, ComboStyle::DropDown, dropDownCount), model_(SystemOrder) {}

int LookupComboBox::AddItem(std::string_view item) {
    const auto index = model_.AddItem(std::string(item));
    itemsChanged_ = true;
    ShowModel();
    return int(index);
}

void LookupComboBox::RemoveItem(int index) {
    if (index < 0) return;
    model_.RemoveItem(std::size_t(index));
    itemsChanged_ = true;
    ShowModel();
}

void LookupComboBox::ClearItems() {
    model_.ClearItems();
    itemsChanged_ = true;
    ShowModel();
}

std::string LookupComboBox::Item(int index) const {
    if (index < 0 || index >= ItemCount()) return {};
    return model_.Items()[std::size_t(index)];
}

int LookupComboBox::IndexOf(std::string_view text) const {
    const auto index = model_.IndexOf(text);
    return index ? int(*index) : -1;
}

int LookupComboBox::ItemIndex() const {
    const auto index = model_.ItemIndex();
    return index ? int(*index) : -1;
}

void LookupComboBox::SetItemIndex(int index) {
    model_.SetItemIndex(index < 0 ? std::nullopt : std::optional<std::size_t>(std::size_t(index)));
    ShowModel();
}

void LookupComboBox::SetText(std::string_view text) {
    model_.SetText(std::string(text));
    ShowModel();
}

void LookupComboBox::SetDroppedDown(bool dropped) {
    ::SendMessageA(Handle(), CB_SHOWDROPDOWN, dropped, 0);
    model_.SetDroppedDown(DroppedDown());
}

// Puts the model's items, selection, text and text selection into the windows.
void LookupComboBox::ShowModel() {
    showing_ = true;
    if (itemsChanged_) {
        ::SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
        for (const std::string& item : model_.Items())
            ::SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
        itemsChanged_ = false;
    }
    // Selecting in the list rewrites the edit text, so the text goes in afterwards.
    ::SendMessageW(Handle(), CB_SETCURSEL, WPARAM(ItemIndex()), 0);
    ::SetWindowTextW(EditPart(), Wide(model_.Text()).c_str());
    const auto start = LPARAM(UnitsBefore(model_.Text(), model_.SelStart()));
    const auto end = LPARAM(UnitsBefore(model_.Text(), model_.SelStart() + model_.SelLength()));
    ::SendMessageW(EditPart(), EM_SETSEL, WPARAM(start), end);
    showing_ = false;
}

void LookupComboBox::ReadEditSelection() {
    DWORD start = 0, end = 0;
    ::SendMessageW(EditPart(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::size_t from = BytesBefore(model_.Text(), start);
    model_.SetSelection(from, BytesBefore(model_.Text(), end) - from);
}

void LookupComboBox::UserEdited() {
    if (onChange) onChange();
}

// Whether `other`, the window on the other side of a focus move (the one losing the
// focus on WM_SETFOCUS, the one gaining it on WM_KILLFOCUS; null for none), lies
// outside this control.
bool LookupComboBox::LeavesControl(HWND other) const {
    return other != Handle() && !(other && ::IsChild(Handle(), other));
}

void LookupComboBox::HandleCommand(WORD notification) {
    if (showing_) return;
    switch (notification) {
    case CBN_EDITCHANGE: {
        // A change that did not come key by key through us (a paste, an undo).
        std::string text = Utf8(WindowText(EditPart()));
        if (text != model_.Text()) {
            model_.TextEdited(std::move(text));
            UserEdited();
        }
        break;
    }
    case CBN_SELCHANGE:
        // While the list is open the highlight follows the mouse; only a choice counts.
        if (DroppedDown()) break;
        [[fallthrough]];
    case CBN_SELENDOK: {
        const LRESULT index = ::SendMessageW(Handle(), CB_GETCURSEL, 0, 0);
        if (index == CB_ERR) break;
        const std::string before = model_.Text();
        model_.SelectFromList(std::size_t(index));
        ShowModel();
        if (model_.Text() != before) UserEdited();
        break;
    }
    case CBN_DROPDOWN:
        model_.SetDroppedDown(true);
        break;
    case CBN_CLOSEUP:
        model_.SetDroppedDown(false);
        break;
    case CBN_SELENDCANCEL:
        ShowModel();
        break;
    default:
        break;
    }
}

LRESULT LookupComboBox::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETFOCUS && LeavesControl(reinterpret_cast<HWND>(wParam))) model_.Enter();
    if (window == EditPart()) return HandleEditMessage(window, message, wParam, lParam);
    return DefaultHandling(window, message, wParam, lParam);
}

LRESULT LookupComboBox::HandleEditMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KILLFOCUS:
        if (LeavesControl(reinterpret_cast<HWND>(wParam))) {
            // The exit handler runs on the text as left, before it snaps to an item;
            // the edit box loses the focus properly even when the handler fails.
            struct FinishLeaving {
                LookupComboBox& box;
                HWND window;
                WPARAM newFocus;
                ~FinishLeaving() {
                    box.ShowModel();
                    CallOriginal(window, WM_KILLFOCUS, newFocus, 0);
                }
            } finish{*this, window, wParam};
            model_.Leave([this] { if (onExit) onExit(); });
            return 0;
        }
        break;
    case WM_GETDLGCODE: {
        // Enter loads and Escape restores here; the dialog navigation must not take them.
        LRESULT code = CallOriginal(window, message, wParam, lParam);
        if (const auto* msg = reinterpret_cast<const MSG*>(lParam);
            msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
            (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SYSKEYDOWN:
        if (LookupComboModel::IsDropDownShortCut(int(wParam), true, ::GetKeyState(VK_CONTROL) < 0,
                                                 ::GetKeyState(VK_SHIFT) < 0)) {
            SetDroppedDown(!DroppedDown());
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && DroppedDown()) {
            // Closing the list is all this Escape does; its character must not undo the edit.
            SetDroppedDown(false);
            swallowEscape_ = true;
            return 0;
        }
        if (wParam == VK_DELETE) {
            ReadEditSelection();
            model_.DeleteForward();
            ShowModel();
            UserEdited();
            return 0;
        }
        break;
    case WM_CHAR: {
        // A character beyond the basic plane comes in two halves.
        if (IsHighSurrogate(wParam)) {
            pendingHighSurrogate_ = wchar_t(wParam);
            return 0;
        }
        if (wParam >= 0x80) {
            std::wstring typed;
            if (IsLowSurrogate(wParam) && pendingHighSurrogate_) typed += pendingHighSurrogate_;
            pendingHighSurrogate_ = 0;
            typed += wchar_t(wParam);
            ReadEditSelection();
            model_.TypeText(Utf8(typed));
            ShowModel();
            UserEdited();
            return 0;
        }
        char key = char(wParam);
        if (onKeyPress) onKeyPress(key);
        if (key == 0) return 0;
        if (key == VK_ESCAPE) {
            if (!std::exchange(swallowEscape_, false)) {
                model_.Escape();
                ShowModel();
            }
            return 0;
        }
        if (key == VK_BACK) {
            ReadEditSelection();
            model_.Backspace();
            ShowModel();
            UserEdited();
            return 0;
        }
        if (static_cast<unsigned char>(key) < 32) return key == VK_RETURN ? 0 : CallOriginal(window, message, wParam, lParam);
        ReadEditSelection();
        model_.TypeChar(key);
        ShowModel();
        UserEdited();
        return 0;
    }
    default:
        break;
    }
    return DefaultHandling(window, message, wParam, lParam);
}

}  // namespace ui
