#pragma once
// The settings file as sections of keys with text values, behind a small store
// interface: the program uses the system's private-profile functions, tests an
// in-memory store. Sections and keys are found without regard to case.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // How the file is named in messages.
    virtual std::string Name() const = 0;
    // Whether the file keeps this text exactly (its encoding may lack characters).
    virtual bool CanHold(std::string_view /*text*/) const { return true; }
    virtual std::optional<std::string> Read(std::string_view section, std::string_view key) = 0;
    // The keys of the section in file order; empty when the section is missing.
    virtual std::vector<std::string> Keys(std::string_view section) = 0;
    // Whether the file has the section, even one without keys.
    virtual bool HasSection(std::string_view section) = 0;
    // The writes return false when the system refuses them.
    virtual bool Write(std::string_view section, std::string_view key, std::string_view value) = 0;
    virtual bool DeleteKey(std::string_view section, std::string_view key) = 0;
    virtual bool EraseSection(std::string_view section) = 0;
};

// A refused write: "Unable to write to <file>".
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const std::string& fileName) : std::runtime_error("Unable to write to " + fileName) {}
};

// "0x1F" (more than two characters) is hexadecimal, anything else decimal; text
// that is not a 32-bit integer gives the fallback.
int ParseIniInteger(std::string_view text, int fallback);

// Typed reads and checked writes over a store.
class IniFile {
public:
    explicit IniFile(SettingsStore& store) : store_(store) {}

    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback);
    int ReadInteger(std::string_view section, std::string_view key, int fallback);
    bool ValueExists(std::string_view section, std::string_view key);
    // True when the section holds at least one key.
    bool SectionExists(std::string_view section);
    // True when the file has the section, with keys or without.
    bool HasSection(std::string_view section) { return store_.HasSection(section); }

    // These throw IniWriteError when the system refuses the change.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);

private:
    void Check(bool written);
    SettingsStore& store_;
};

}  // namespace core
