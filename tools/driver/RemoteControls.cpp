/*
 * Finds windows and controls of another process and works them through window messages alone. A
 * control is found by walking a window's descendants and comparing the name each one carries as a
 * global atom. Text is read with sent messages that give up after a timeout, while clicks, typed
 * characters and message box answers are posted, so the caller goes on at once and sees the
 * outcome by polling with WaitUntil. Nothing is kept between calls.
 */
#include "tools/driver/RemoteControls.h"

#include "ui/Unicode.h"

#include <stdexcept>
#include <vector>

#include "ui/WindowNames.h"

namespace remote {
namespace {

std::string NameOf(HWND window) {
    // The property holds an atom number, not a pointer, so it can be read from another process and
    // looked up in the global atom table. A window without the property yields 0 and so an empty
    // name.
    const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(::GetPropA(window, ui::kNameProperty)));
    if (!atom) return {};
    char name[256] = {};
    const UINT n = ::GlobalGetAtomNameA(atom, name, sizeof(name));
    return std::string(name, n);
}

std::vector<HWND> Descendants(HWND top) {
    std::vector<HWND> found;
    ::EnumChildWindows(
        top,
        [](HWND w, LPARAM param) -> BOOL {
            // param is the address of found. EnumChildWindows makes all its calls before it
            // returns, so the local vector is still alive, and it visits nested children too.
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

HWND WaitForTopWindow(const std::string& title, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = ::FindWindowA(nullptr, title.c_str())) != nullptr && ::IsWindowVisible(found); },
              timeoutMs);
    // The wait may have timed out on a window that exists but is still hidden, so visibility is
    // asked again.
    return found && ::IsWindowVisible(found) ? found : nullptr;
}

HWND FindControl(HWND top, const std::string& name) {
    for (HWND w : Descendants(top))
        if (NameOf(w) == name) return w;
    return nullptr;
}

HWND Control(HWND top, const std::string& name) {
    HWND w = FindControl(top, name);
    if (!w) throw std::runtime_error("no control " + name);
    return w;
}

std::string TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
    // WM_GETTEXT counts the closing null in the buffer size, hence one more than the length. The
    // resize below drops it again.
    std::wstring text(std::size_t(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.data()),
                          SMTO_ABORTIFHUNG, 5000, &copied);
    text.resize(std::size_t(copied));
    return ui::Utf8(text);
}

void SetText(HWND window, const std::string& text) {
    ::SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ui::Wide(text).c_str()));
}

bool TypeText(HWND box, const std::string& text) {
    ::SendMessageW(box, EM_SETSEL, 0, -1);
    // The selection of the whole text makes the first character replace it. Posted characters are
    // handled later, so the text is polled until it matches.
    for (const wchar_t unit : ui::Wide(text)) ::PostMessageW(box, WM_CHAR, WPARAM(unit), 1);
    return WaitUntil([&] { return TextOf(box) == text; }, 5000);
}

void SetSpinValue(HWND spinEdit, int value) {
    HWND edit = ::FindWindowExA(spinEdit, nullptr, "Edit", nullptr);
    if (!edit) throw std::runtime_error("no box in the spin edit");
    SetText(edit, std::to_string(value));
}

// CB_SETCURSEL does not make the combo send CBN_SELCHANGE.
void SelectItem(HWND combo, int index) { ::SendMessageA(combo, CB_SETCURSEL, WPARAM(index), 0); }

void SetChecked(HWND checkBox, bool checked) {
    ::SendMessageA(checkBox, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Click(HWND button) { ::PostMessageA(button, BM_CLICK, 0, 0); }

std::optional<MessageBoxInfo> WaitForMessageBox(HWND anyWindowOfProcess, DWORD timeoutMs) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(anyWindowOfProcess, &process);
    MessageBoxInfo box;
    const bool found = WaitUntil(
        [&] {
            // #32770 is the window class of system dialogs, message boxes included. Passing the
            // last handle back in continues the search behind it.
            for (HWND w = ::FindWindowExA(nullptr, nullptr, "#32770", nullptr); w;
                 w = ::FindWindowExA(nullptr, w, "#32770", nullptr)) {
                DWORD owner = 0;
                ::GetWindowThreadProcessId(w, &owner);
                if (owner != process || !::IsWindowVisible(w)) continue;
                box.window = w;
                return true;
            }
            return false;
        },
        timeoutMs);
    if (!found) return std::nullopt;
    box.caption = TextOf(box.window);
    // The message is the box's static text with the identifier 0xFFFF.
    if (HWND text = ::GetDlgItem(box.window, 0xFFFF)) box.text = TextOf(text);
    return box;
}

void Answer(const MessageBoxInfo& box, int buttonId) {
    ::PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(box.window, buttonId)));
    WaitUntil([&] { return !::IsWindow(box.window) || !::IsWindowVisible(box.window); }, 5000);
}

}  // namespace remote
