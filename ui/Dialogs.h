#pragma once
// Message boxes owned by the main window, and the save dialog. Texts are UTF-8.
#include <functional>
#include <string>
#include <string_view>

namespace ui {

enum class MessageKind {
    Warning,       // "Atention", warning icon, OK
    Confirmation,  // "Confirmation", question icon, Yes and No
    Information,   // "Information", information icon, OK
};

// Shows a modal message box; true when the answer is OK or Yes.
bool ShowMessage(MessageKind kind, std::string_view text);
inline void ShowWarning(std::string_view text) { ShowMessage(MessageKind::Warning, text); }
inline bool AskConfirmation(std::string_view text) { return ShowMessage(MessageKind::Confirmation, text); }
inline void ShowInformation(std::string_view text) { ShowMessage(MessageKind::Information, text); }

// Replaces the message boxes (tests answer them without a window); an empty
// function brings the real boxes back.
using MessageHook = std::function<bool(MessageKind kind, const std::string& caption, const std::string& text)>;
void SetMessageHook(MessageHook hook);

class SaveDialog {
public:
    std::string title;
    std::string filter;      // "GIF image (*.gif)|*.gif|..."
    std::string defaultExt;  // without the dot
    std::wstring fileName;  // a name the user owns, as the system gives it
    bool overwritePrompt = true;
    // Shows the dialog owned by the main window; true when the user chose a name.
    bool Execute();
};

}  // namespace ui
