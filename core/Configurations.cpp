/*
 * Holds the name list and program-wide values of the settings file, and plain checks on names and
 * list sizes. The readers and writers go through the IniFile they are given and keep nothing
 * between calls, so a refused write surfaces as its exception. The checks touch no file:
 * EntriesToPrune learns what is stored only through its callback. ChangeTracker alone carries
 * state, so Remember has to run for a slot before Changed can report anything for it.
 */
#include "core/Configurations.h"

#include "core/Text.h"

namespace core {

namespace {

// The cast matters where char is signed: bytes from 128 up would be negative there and count as
// control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

}  // namespace

std::string ConfigNameKey(int number) { return "Config" + ZeroPad(std::to_string(number), 2); }

std::vector<std::string> ReadConfigNames(IniFile& ini) {
    std::vector<std::string> names;
    for (int n = 1; n <= int(kMaxConfigurations); ++n) {
        const std::string key = ConfigNameKey(n);
        if (!ini.ValueExists(kNamesSection, key)) continue;
        std::string name = ini.ReadString(kNamesSection, key, "Config " + ZeroPad(std::to_string(n), 2));
        if (name.empty() || EqualsIgnoringCase(name, kBuiltInConfigName)) continue;
        bool repeated = false;
        for (const std::string& other : names) repeated = repeated || EqualsIgnoringCase(other, name);
        if (!repeated) names.push_back(std::move(name));
    }
    return names;
}

// Old keys go first, since a list that became shorter would otherwise leave its last names behind.
// The built-in entry still uses up its number: A, built-in, B is written as Config01 and Config03,
// and ReadConfigNames skips the gap.
void WriteConfigNames(IniFile& ini, const std::vector<std::string>& list, std::string_view builtIn) {
    for (int n = 1; n <= int(kMaxConfigurations); ++n) {
        const std::string key = ConfigNameKey(n);
        if (ini.ValueExists(kNamesSection, key)) ini.DeleteKey(kNamesSection, key);
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] != builtIn) ini.WriteString(kNamesSection, ConfigNameKey(int(i) + 1), list[i]);
}

// With 30 entries, saving under a listed name stays at 30 and passes; a new name would make 31.
bool SaveWouldExceedLimit(std::size_t entries, bool nameListed) {
    return entries + (nameListed ? 0 : 1) > kMaxConfigurations;
}

std::string TooManyConfigurationsMessage() {
    return "Can't add more than " + std::to_string(kMaxConfigurations) + " configurations.";
}

std::vector<std::size_t> EntriesToPrune(const std::vector<std::string>& list, std::optional<std::size_t> selected,
                                        std::string_view builtIn,
                                        const std::function<bool(const std::string&)>& isStored) {
    std::vector<std::size_t> drop;
    // Running from the end lets a caller erase the positions in the order given, as each removal
    // shifts only later entries. An empty `selected` differs from every index and so protects
    // nothing.
    for (std::size_t i = list.size(); i-- > 0;)
        if (i != selected && list[i] != builtIn && !isStored(list[i])) drop.push_back(i);
    return drop;
}

bool IsStorableConfigName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == ']' || IsControl(c)) return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    // A single quote character alone is storable, as enclosing takes two; so are quotes that don't
    // match.
    const bool quoted = name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front();
    return !quoted;
}

bool IsBlankName(std::string_view name) {
    for (char c : name)
        if (c != ' ' && !IsControl(c)) return false;
    return true;
}

ProgramValues ReadProgramValues(IniFile& ini) {
    ProgramValues values;
    // Each member's own default is the fallback, so a missing or non-numeric key leaves it
    // unchanged.
    values.frameLimit = ini.ReadInteger(kProgramSection, "Max. number of images in GIF", values.frameLimit);
    values.lastConfiguration = ini.ReadInteger(kProgramSection, "Last configuration used", values.lastConfiguration);
    values.lastHotkey = ini.ReadInteger(kProgramSection, "Last HotKey", values.lastHotkey);
    return values;
}

void WriteProgramValues(IniFile& ini, const ProgramValues& values) {
    ini.WriteInteger(kProgramSection, "Max. number of images in GIF", values.frameLimit);
    ini.WriteInteger(kProgramSection, "Last configuration used", values.lastConfiguration);
    ini.WriteInteger(kProgramSection, "Last HotKey", values.lastHotkey);
}

void ChangeTracker::Remember(std::size_t slot, int value) {
    // Slots skipped by the growth stay empty and count as never remembered.
    if (slot >= values_.size()) values_.resize(slot + 1);
    values_[slot] = value;
}

bool ChangeTracker::Changed(std::size_t slot, int value) const {
    return slot < values_.size() && values_[slot] && *values_[slot] != value;
}

}  // namespace core
