#include "ui/Dialogs.h"

#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "ui/Application.h"
#include "ui/Form.h"

namespace ui {

namespace {

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

HWND MainWindow() {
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
    const int answer = ::MessageBoxA(MainWindow(), message.c_str(), caption, flags);
    return answer == IDOK || answer == IDYES;
}

bool SaveDialog::Execute() {
    std::vector<char> buffer(MAX_PATH * 4, '\0');
    fileName.copy(buffer.data(), buffer.size() - 1);
    std::string filters = filter;
    for (char& c : filters)
        if (c == '|') c = '\0';
    filters.append(2, '\0');
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = MainWindow();
    ofn.lpstrFilter = filter.empty() ? nullptr : filters.c_str();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = DWORD(buffer.size());
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING | (overwritePrompt ? OFN_OVERWRITEPROMPT : 0);
    if (!::GetSaveFileNameA(&ofn)) return false;
    fileName = buffer.data();
    return true;
}

}  // namespace ui
