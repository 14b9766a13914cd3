#pragma once
// The settings file through the system's private-profile functions, named by its
// full path. The folder is made on the first write.
#include <string>

#include "core/IniFile.h"

namespace app {

class PrivateProfileStore : public core::SettingsStore {
public:
    explicit PrivateProfileStore(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    std::string Name() const override { return path_; }
    std::optional<std::string> Read(std::string_view section, std::string_view key) override;
    std::vector<std::string> Keys(std::string_view section) override;
    bool HasSection(std::string_view section) override;
    bool Write(std::string_view section, std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view section, std::string_view key) override;
    bool EraseSection(std::string_view section) override;

private:
    bool Change(const char* section, const char* key, const char* value);
    std::string path_;
};

// Where the settings file lives: <user's application data>\Lumigrab\<fileName>.
std::string SettingsFileIn(const std::string& userDataFolder, const std::string& fileName);

// When the user has no settings file yet but an older installation left one in the
// Windows folder, copies it over once, making the folder. Failures leave things as they were.
void TakeOverOlderSettings(const std::string& windowsFolder, const std::string& path, const std::string& fileName);

// The current user's settings file, an older one taken over first. Without an
// application-data folder, the bare name (the system's own place for it).
std::string UserSettingsFile(const std::string& fileName);

}  // namespace app
