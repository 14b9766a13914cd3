#pragma once
// Files by the names users give them: wide names through the system's W functions,
// and failures told in the system's own words.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace ui {

// A file (not a folder) of that name exists.
bool FileExists(const std::wstring& name);
// An existing file that the system marks read-only.
bool IsReadOnlyFile(const std::wstring& name);

// The system's description of an error code, on one line.
std::wstring SystemMessage(DWORD error);

// A file that could not be written. what() is the message in UTF-8.
class FileError : public std::runtime_error {
public:
    explicit FileError(const std::wstring& message);
};

// "Cannot create file <name>" and, on the next line, the system's reason.
FileError CannotCreateFile(const std::wstring& name, DWORD error);

// Puts `bytes` in place of the file `name`: written to a temporary file of its own
// in the same folder and renamed over the target only when complete, so a failure
// leaves the target as it was and no other file behind. A read-only target is
// refused before anything is written.
void WriteReplacing(const std::wstring& name, std::string_view bytes);

}  // namespace ui
