#pragma once
// Drives Lumigrab from another process, as a user would: finds its controls by
// the names they have in the layout, types into them, picks list items, clicks
// buttons and answers its message boxes.
#include <windows.h>

#include <optional>
#include <string>

namespace remote {

// The top-level window with this exact title, polled for up to timeoutMs.
HWND WaitForTopWindow(const std::string& title, DWORD timeoutMs = 60000);

// A control of the window's tree by its layout name ("BT_capture"), or null.
HWND FindControl(HWND top, const std::string& name);
// As FindControl, and throws when it is missing.
HWND Control(HWND top, const std::string& name);

// Texts are UTF-8.
std::string TextOf(HWND window);
void SetText(HWND window, const std::string& text);
// Types over the whole text of an edit box one character at a time, through the
// program's message queue as the keyboard does; true once the box shows the text.
bool TypeText(HWND box, const std::string& text);
// Types into a numeric spin edit's box.
void SetSpinValue(HWND spinEdit, int value);
void SelectItem(HWND combo, int index);
void SetChecked(HWND checkBox, bool checked);
// Posts a click, so that this program does not wait for what the click starts.
void Click(HWND button);

// A message box shown by the process of `anyWindow`, found within timeoutMs.
struct MessageBoxInfo {
    HWND window = nullptr;
    std::string caption, text;
};
std::optional<MessageBoxInfo> WaitForMessageBox(HWND anyWindowOfProcess, DWORD timeoutMs = 10000);
// Presses the box's button with this identifier (IDOK, IDYES, IDNO) and waits for it to go.
void Answer(const MessageBoxInfo& box, int buttonId);

// Polls `done` every few milliseconds; false when it never held within timeoutMs.
template <class Condition>
bool WaitUntil(Condition done, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    do {
        if (done()) return true;
        ::Sleep(5);
    } while (::GetTickCount() - start < timeoutMs);
    return done();
}

}  // namespace remote
