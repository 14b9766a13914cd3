/*
 * Keeps settings in an INI file through the Windows private-profile functions, converting text
 * between UTF-8 and UTF-16 around the calls. The store caches nothing: lookups ask the system
 * again, and writes and deletions all go through Change, which makes the folder first.
 * UserSettingsFile picks the path and has to run before the first write, since an older file is
 * taken over only while the new one does not exist.
 */
#include "app/ProfileStore.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

#include "core/Text.h"
#include "ui/FileSystem.h"
#include "ui/Unicode.h"

namespace app {

namespace {

// A bare file name gives an empty string, for which MakeFolder does nothing.
std::wstring FolderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

void MakeFolder(const std::wstring& folder) {
    if (!folder.empty()) ::CreateDirectoryW(folder.c_str(), nullptr);  // fails harmlessly when it exists
}

// An empty folder adds no separator, which would otherwise turn the name into a path from the
// drive's root.
std::wstring Joined(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return name;
    const wchar_t last = folder.back();
    return folder + (last == L'\\' || last == L'/' ? L"" : L"\\") + name;
}

// A file that starts with the UTF-16 byte-order mark is kept in UTF-16 by the system.
bool IsUnicodeFile(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    // A file that is missing or cannot be opened counts as not Unicode.
    if (file == INVALID_HANDLE_VALUE) return false;
    unsigned char mark[2] = {};
    DWORD read = 0;
    const bool ok = ::ReadFile(file, mark, 2, &read, nullptr) && read == 2;
    ::CloseHandle(file);
    return ok && mark[0] == 0xFF && mark[1] == 0xFE;
}

// The strings of a list the private-profile functions fill, each ending in a zero;
// a full buffer means it was cut short.
template <class Fill>
std::vector<std::wstring> ZeroSeparated(Fill fill) {
    for (DWORD size = 4096;; size *= 2) {
        std::wstring buffer(size, L'\0');
        const DWORD length = fill(buffer.data(), size);
        // A cut list returns size - 2, so 4094 characters in a buffer of 4096 lead to another try
        // with 8192. The upper limit ends the doubling and accepts what fitted.
        if (length + 2 < size || size >= (1u << 28)) {
            std::vector<std::wstring> strings;
            for (std::size_t at = 0; at < length;) {
                const std::size_t end = buffer.find(L'\0', at);
                // The last string's zero may lie exactly at `length`, so only an end beyond it
                // stops the loop.
                if (end == std::wstring::npos || end > length) break;
                if (end > at) strings.push_back(buffer.substr(at, end - at));
                at = end + 1;
            }
            return strings;
        }
    }
}

}  // namespace

std::string PrivateProfileStore::Name() const { return ui::Utf8(path_); }

// The file holds a text exactly when the ANSI code page has every character of it.
bool PrivateProfileStore::CanHold(std::string_view text) const {
    if (IsUnicodeFile(path_)) return true;
    const std::wstring wide = ui::Wide(text);
    if (wide.empty()) return true;
    BOOL lost = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a similar-looking character could be substituted without `lost`
    // being set.
    const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), nullptr, 0,
                                             nullptr, &lost);
    if (length <= 0 || lost) return false;
    std::string ansi(std::size_t(length), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), ansi.data(), length, nullptr,
                          &lost);
    // Converts the bytes back as a second test: the text must return unchanged, not merely
    // convert.
    std::wstring back(wide.size() * 2 + 1, L'\0');
    back.resize(std::size_t(::MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, back.data(), int(back.size()))));
    return !lost && back == wide;
}

std::vector<std::string> PrivateProfileStore::Keys(std::string_view section) {
    const std::wstring sectionName = ui::Wide(section);
    std::vector<std::string> keys;
    // A null key name asks the system for the section's key names instead of a value.
    for (const std::wstring& key : ZeroSeparated([&](wchar_t* buffer, DWORD size) {
             return ::GetPrivateProfileStringW(sectionName.c_str(), nullptr, L"", buffer, size, path_.c_str());
         }))
        keys.push_back(ui::Utf8(key));
    return keys;
}

bool PrivateProfileStore::HasSection(std::string_view section) {
    const std::vector<std::wstring> sections = ZeroSeparated(
        [&](wchar_t* buffer, DWORD size) { return ::GetPrivateProfileSectionNamesW(buffer, size, path_.c_str()); });
    // Ignores case as the system's own lookup does. A section without keys still counts, though
    // Keys returns nothing for it.
    return std::any_of(sections.begin(), sections.end(),
                       [&](const std::wstring& name) { return core::EqualsIgnoringCase(ui::Utf8(name), section); });
}

std::optional<std::string> PrivateProfileStore::Read(std::string_view section, std::string_view key) {
    bool present = false;
    // The system returns the same empty default for a missing key as for an empty value. Looking
    // through the key names first lets a missing key give nullopt and an empty value an empty
    // string.
    for (const std::string& name : Keys(section)) present = present || core::EqualsIgnoringCase(name, key);
    if (!present) return std::nullopt;
    const std::wstring sectionName = ui::Wide(section), keyName = ui::Wide(key);
    for (DWORD size = 256;; size *= 2) {
        std::wstring buffer(size, L'\0');
        const DWORD length = ::GetPrivateProfileStringW(sectionName.c_str(), keyName.c_str(), L"", buffer.data(), size,
                                                        path_.c_str());
        // A cut value returns size - 1: 255 characters in a buffer of 256 are read again with 512.
        if (length + 1 < size || size >= (1u << 28)) {
            buffer.resize(length);
            return ui::Utf8(buffer);
        }
    }
}

// Null pointers choose the operation: no value deletes the key, and no key deletes the whole
// section. An empty value is still written, so null and empty must stay distinct down to the
// system call.
bool PrivateProfileStore::Change(std::string_view section, const std::string_view* key, const std::string_view* value) {
    MakeFolder(FolderOf(path_));
    const std::wstring sectionName = ui::Wide(section);
    const std::wstring keyName = key ? ui::Wide(*key) : std::wstring();
    const std::wstring text = value ? ui::Wide(*value) : std::wstring();
    return ::WritePrivateProfileStringW(sectionName.c_str(), key ? keyName.c_str() : nullptr,
                                        value ? text.c_str() : nullptr, path_.c_str()) != FALSE;
}

bool PrivateProfileStore::Write(std::string_view section, std::string_view key, std::string_view value) {
    return Change(section, &key, &value);
}

bool PrivateProfileStore::DeleteKey(std::string_view section, std::string_view key) {
    return Change(section, &key, nullptr);
}

bool PrivateProfileStore::EraseSection(std::string_view section) { return Change(section, nullptr, nullptr); }

std::wstring SettingsFileIn(const std::wstring& userDataFolder, const std::wstring& fileName) {
    return Joined(Joined(userDataFolder, L"Lumigrab"), fileName);
}

void TakeOverOlderSettings(const std::wstring& windowsFolder, const std::wstring& path, const std::wstring& fileName) {
    const std::wstring older = Joined(windowsFolder, fileName);
    if (ui::FileExists(path) || !ui::FileExists(older)) return;
    MakeFolder(FolderOf(path));
    // TRUE makes the copy fail rather than replace a file that has appeared since the check above.
    if (!::CopyFileW(older.c_str(), path.c_str(), TRUE)) return;
    // The copy is the user's own from now on, even when the old one was read-only.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        ::SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
}

std::wstring UserSettingsFile(const std::wstring& fileName) {
    wchar_t* found = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &found);
    // Copied into a string before the system's buffer is freed; a failure leaves the folder empty.
    const std::wstring folder = SUCCEEDED(result) && found ? found : L"";
    ::CoTaskMemFree(found);
    if (folder.empty()) return fileName;
    const std::wstring path = SettingsFileIn(folder, fileName);
    // The first call returns the size with the closing zero, the second the length without it: for
    // C:\Windows 11, then 10, so the resize drops the zero.
    const UINT length = ::GetWindowsDirectoryW(nullptr, 0);
    std::wstring windows(length, L'\0');
    windows.resize(::GetWindowsDirectoryW(windows.data(), length));
    if (!windows.empty()) TakeOverOlderSettings(windows, path, fileName);
    return path;
}

}  // namespace app
