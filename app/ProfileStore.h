#pragma once
// The settings file through the system's private-profile functions, named by its
// full path (wide: the user's folder may hold any character). The file keeps the
// encoding older files have: the system writes text in the ANSI code page unless
// the file is already Unicode. The folder is made on the first write.
#include <string>

#include "core/IniFile.h"

namespace app {

class PrivateProfileStore : public core::SettingsStore {
public:
    explicit PrivateProfileStore(std::wstring path) : path_(std::move(path)) {}

    const std::wstring& Path() const { return path_; }
    std::string Name() const override;
    bool CanHold(std::string_view text) const override;
    std::optional<std::string> Read(std::string_view section, std::string_view key) override;
    std::vector<std::string> Keys(std::string_view section) override;
    bool HasSection(std::string_view section) override;
    bool Write(std::string_view section, std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view section, std::string_view key) override;
    bool EraseSection(std::string_view section) override;

private:
    bool Change(std::string_view section, const std::string_view* key, const std::string_view* value);
    std::wstring path_;
};

// Where the settings file lives: <user's application data>\Lumigrab\<fileName>.
std::wstring SettingsFileIn(const std::wstring& userDataFolder, const std::wstring& fileName);

// When the user has no settings file yet but an older installation left one in the
// Windows folder, copies it over once, making the folder. Failures leave things as they were.
void TakeOverOlderSettings(const std::wstring& windowsFolder, const std::wstring& path, const std::wstring& fileName);

// The current user's settings file, an older one taken over first. Without an
// application-data folder, the bare name (the system's own place for it).
std::wstring UserSettingsFile(const std::wstring& fileName);

}  // namespace app
