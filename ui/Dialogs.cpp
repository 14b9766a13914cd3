/*
 * Shows message boxes and the system's save dialog, turning UTF-8 texts into wide ones on the way.
 * Both take the application's main window as owner when there is one. A hook, when set, answers
 * ShowMessage in place of the real box; the save dialog does not consult it.
 */
#include "ui/Dialogs.h"

#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Unicode.h"

namespace ui {

namespace {

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

HWND MainWindow() {
    // Without an application or a main form the dialogs simply get no owner.
    if (!Application::Exists()) return nullptr;
    Form* main = Application::Current().MainForm();
    return main ? main->Handle() : nullptr;
}

}  // namespace

void SetMessageHook(MessageHook hook) { Hook() = std::move(hook); }

bool ShowMessage(MessageKind kind, std::string_view text) {
    const char* caption = "Information";
    UINT flags = MB_OK | MB_ICONINFORMATION;
    switch (kind) {
    case MessageKind::Warning:
        caption = "Atention";
        flags = MB_OK | MB_ICONWARNING;
        break;
    case MessageKind::Confirmation:
        caption = "Confirmation";
        flags = MB_YESNO | MB_ICONQUESTION;
        break;
    case MessageKind::Information:
        break;
    }
    const std::string message(text);
    if (Hook()) return Hook()(kind, caption, message);
    const int answer = ::MessageBoxW(MainWindow(), Wide(message).c_str(), Wide(caption).c_str(), flags);
    // No comes out as false, and so does 0, the answer when the box could not be shown.
    return answer == IDOK || answer == IDYES;
}

bool SaveDialog::Execute() {
    // Room for the longest path the system takes.
    std::vector<wchar_t> buffer(32768, L'\0');
    // The last element is left alone, so the zero-filled buffer still ends in a terminator.
    fileName.copy(buffer.data(), buffer.size() - 1);
    std::wstring filters = Wide(filter);
    for (wchar_t& c : filters)
        if (c == L'|') c = L'\0';
    // The system reads zero-ended strings up to an empty one: "GIF|*.gif" becomes GIF, 0, *.gif,
    // 0, 0.
    filters.append(2, L'\0');
    const std::wstring wideTitle = Wide(title), wideExt = Wide(defaultExt);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = MainWindow();
    ofn.lpstrFilter = filter.empty() ? nullptr : filters.c_str();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = DWORD(buffer.size());
    ofn.lpstrTitle = title.empty() ? nullptr : wideTitle.c_str();
    ofn.lpstrDefExt = defaultExt.empty() ? nullptr : wideExt.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING | (overwritePrompt ? OFN_OVERWRITEPROMPT : 0);
    // On cancel or failure fileName keeps its old value.
    if (!::GetSaveFileNameW(&ofn)) return false;
    fileName = buffer.data();
    return true;
}

}  // namespace ui
