#pragma once
// A folder of a test's own, emptied of read-only files too when the test ends, and
// the names a folder holds.
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace wintest {

class Scratch {
public:
    explicit Scratch(std::filesystem::path path) : path_(std::move(path)) {
        Clear();
        std::filesystem::create_directories(path_);
    }
    ~Scratch() {
        Clear();
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::wstring& name) const { return path_ / name; }
    void Clear() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }

private:
    std::filesystem::path path_;
};

// The names a folder holds.
inline std::set<std::wstring> FilesIn(const std::filesystem::path& folder) {
    std::set<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().wstring());
    return names;
}

}  // namespace wintest
