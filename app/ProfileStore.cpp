#include "app/ProfileStore.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "core/Text.h"

namespace app {

namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool FileExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void MakeFolder(const std::string& folder) {
    if (!folder.empty()) ::CreateDirectoryA(folder.c_str(), nullptr);  // fails harmlessly when it exists
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return folder + (last == '\\' || last == '/' ? "" : "\\") + name;
}

// A list the private-profile functions fill (key or section names): NULs between
// the names, two at the end; a full buffer means it was cut short.
template <class Fill>
std::vector<std::string> ProfileList(Fill fill) {
    for (DWORD size = 4096;; size *= 2) {
        std::string buffer(size, '\0');
        const DWORD length = fill(buffer.data(), size);
        if (length + 2 < size || size >= (1u << 28)) {
            std::vector<std::string> names;
            for (std::size_t at = 0; at < length;) {
                const std::size_t end = buffer.find('\0', at);
                if (end == std::string::npos || end > length) break;
                if (end > at) names.push_back(buffer.substr(at, end - at));
                at = end + 1;
            }
            return names;
        }
    }
}

}  // namespace

std::vector<std::string> PrivateProfileStore::Keys(std::string_view section) {
    const std::string sectionName(section);
    return ProfileList([&](char* buffer, DWORD size) {
        return ::GetPrivateProfileStringA(sectionName.c_str(), nullptr, "", buffer, size, path_.c_str());
    });
}

bool PrivateProfileStore::HasSection(std::string_view section) {
    const std::vector<std::string> sections = ProfileList(
        [&](char* buffer, DWORD size) { return ::GetPrivateProfileSectionNamesA(buffer, size, path_.c_str()); });
    return std::any_of(sections.begin(), sections.end(),
                       [&](const std::string& name) { return core::EqualsIgnoringCase(name, section); });
}

std::optional<std::string> PrivateProfileStore::Read(std::string_view section, std::string_view key) {
    bool present = false;
    for (const std::string& name : Keys(section)) present = present || core::EqualsIgnoringCase(name, key);
    if (!present) return std::nullopt;
    const std::string sectionName(section), keyName(key);
    for (DWORD size = 256;; size *= 2) {
        std::string buffer(size, '\0');
        const DWORD length =
            ::GetPrivateProfileStringA(sectionName.c_str(), keyName.c_str(), "", buffer.data(), size, path_.c_str());
        if (length + 1 < size || size >= (1u << 28)) {
            buffer.resize(length);
            return buffer;
        }
    }
}

bool PrivateProfileStore::Change(const char* section, const char* key, const char* value) {
    MakeFolder(FolderOf(path_));
    return ::WritePrivateProfileStringA(section, key, value, path_.c_str()) != FALSE;
}

bool PrivateProfileStore::Write(std::string_view section, std::string_view key, std::string_view value) {
    return Change(std::string(section).c_str(), std::string(key).c_str(), std::string(value).c_str());
}

bool PrivateProfileStore::DeleteKey(std::string_view section, std::string_view key) {
    return Change(std::string(section).c_str(), std::string(key).c_str(), nullptr);
}

bool PrivateProfileStore::EraseSection(std::string_view section) {
    return Change(std::string(section).c_str(), nullptr, nullptr);
}

std::string SettingsFileIn(const std::string& userDataFolder, const std::string& fileName) {
    return Joined(Joined(userDataFolder, "Lumigrab"), fileName);
}

void TakeOverOlderSettings(const std::string& windowsFolder, const std::string& path, const std::string& fileName) {
    const std::string older = Joined(windowsFolder, fileName);
    if (FileExists(path) || !FileExists(older)) return;
    MakeFolder(FolderOf(path));
    if (!::CopyFileA(older.c_str(), path.c_str(), TRUE)) return;
    // The copy is the user's own from now on, even when the old one was read-only.
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        ::SetFileAttributesA(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
}

std::string UserSettingsFile(const std::string& fileName) {
    char folder[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)) || !folder[0])
        return fileName;
    const std::string path = SettingsFileIn(folder, fileName);
    char windows[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryA(windows, MAX_PATH);
    if (length > 0 && length < MAX_PATH) TakeOverOlderSettings(windows, path, fileName);
    return path;
}

}  // namespace app
