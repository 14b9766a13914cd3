/*
 * Answers questions about files and replaces a file's contents as a whole. WriteReplacing fills a
 * temporary file in the target's folder, flushes it and renames it over the target; until the
 * rename succeeds, the temporary file's destructor is set to delete it. Failures are thrown as
 * FileError and name the target, not the temporary file, with the system's text for the error
 * code.
 */
#include "ui/FileSystem.h"

#include <algorithm>
#include <cwchar>
#include <random>

#include "ui/Handles.h"
#include "ui/Unicode.h"

namespace ui {

namespace {

std::wstring CannotCreate(const std::wstring& name, const std::wstring& reason) {
    return L"Cannot create file " + name + L"\r\n" + reason;
}

[[noreturn]] void Fail(const std::wstring& name, DWORD error) { throw CannotCreateFile(name, error); }

// The separator stays in the result: "C:\docs\a.gif" gives "C:\docs\", "C:a.gif" gives "C:", and a
// bare name gives an empty string, which stands for the current folder.
std::wstring FolderPart(const std::wstring& name) {
    const std::size_t end = name.find_last_of(L"\\/:");
    return end == std::wstring::npos ? std::wstring() : name.substr(0, end + 1);
}

// A short name of its own beside the target, so that any target the system takes
// leaves room for it; past the classic path limit it takes the long-path form.
std::wstring TemporaryNameBeside(const std::wstring& target) {
    static std::mt19937 random{std::random_device{}()};
    wchar_t tag[16];
    // The 3 characters, 8 hex digits and 4 characters make 15, which with the terminator fill tag
    // exactly.
    swprintf(tag, 16, L"~lg%08x.tmp", unsigned(random()));
    std::wstring name = FolderPart(target) + tag;
    if (name.size() < MAX_PATH) return name;
    // The first call returns the length with the terminator, the second without it, so the resize
    // drops the extra character. The long-path form needs a full path because the system does not
    // resolve relative parts in it.
    const DWORD length = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    std::wstring full(length, L'\0');
    full.resize(::GetFullPathNameW(name.c_str(), length, full.data(), nullptr));
    return full.starts_with(L"\\\\") ? full : L"\\\\?\\" + full;
}

// A new file of its own beside the target, deleted unless it was put in the target's place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::wstring& target) {
        // CREATE_NEW refuses a name already taken, so no existing file is overwritten. A clash
        // draws another random name; a different error ends the attempts at once.
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::wstring name = TemporaryNameBeside(target);
            const HANDLE handle =
                ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle != INVALID_HANDLE_VALUE) {
                name_ = std::move(name);
                handle_.Reset(handle);
                return;
            }
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) Fail(target, error);
        }
        Fail(target, ERROR_FILE_EXISTS);
    }
    ~TemporaryFile() {
        // The file was opened without sharing, so it must be closed before it can be deleted.
        handle_.Reset();
        if (!name_.empty()) ::DeleteFileW(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    HANDLE Handle() const { return handle_.Get(); }
    void MoveTo(const std::wstring& target) {
        handle_.Reset();
        if (!::MoveFileExW(name_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) Fail(target, ::GetLastError());
        // Cleared only after the rename has succeeded; after a failure the destructor still finds
        // the name and deletes the file.
        name_.clear();
    }

private:
    std::wstring name_;
    UniqueHandleObject handle_;
};

}  // namespace

bool FileExists(const std::wstring& name) {
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsReadOnlyFile(const std::wstring& name) {
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_READONLY);
}

std::wstring SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    // The system allocates the message and stores its address in text, hence the cast and the
    // LocalFree. When it knows no message for code 5, the result is "Error 5.".
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"Error " + std::to_wstring(error) + L".";
    if (text) ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message;
}

FileError::FileError(const std::wstring& message) : std::runtime_error(Utf8(message)) {}

FileError CannotCreateFile(const std::wstring& name, DWORD error) {
    return FileError(CannotCreate(name, SystemMessage(error)));
}

void WriteReplacing(const std::wstring& name, std::string_view bytes) {
    // The rename would replace a read-only file on some systems: refuse it first.
    if (IsReadOnlyFile(name)) throw FileError(CannotCreate(name, L"The file is read-only."));
    TemporaryFile temporary(name);
    // WriteFile may take less than it was given, so the position moves by what was written. 2.5
    // MiB go out as 1, 1 and 0.5 MiB; empty input skips the loop and yields an empty file.
    for (std::size_t at = 0; at < bytes.size();) {
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size() - at, 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(temporary.Handle(), bytes.data() + at, chunk, &written, nullptr)) Fail(name, ::GetLastError());
        // Without this, a write that makes no progress would be repeated for ever.
        if (written == 0) Fail(name, ERROR_DISK_FULL);
        at += written;
    }
    // The contents should be on the disk before the rename gives them the target's name.
    if (!::FlushFileBuffers(temporary.Handle())) Fail(name, ::GetLastError());
    temporary.MoveTo(name);
}

}  // namespace ui
