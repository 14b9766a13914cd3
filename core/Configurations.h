#pragma once
// The rules of the named configurations that need no window: the list of names in
// the settings file, the limit, pruning, which names the file can hold, the
// program-wide values, and the comparison behind the change mark.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/IniFile.h"

namespace core {

inline constexpr std::string_view kBuiltInConfigName = "GRAY WITH HIGH CONTRAST";
// Entries of the name list, the built-in one included; also the number of name keys.
inline constexpr std::size_t kMaxConfigurations = 30;
// Most frames of one animation, unless the settings file says otherwise.
inline constexpr int kDefaultFrameLimit = 3000;

inline constexpr std::string_view kProgramSection = "Configuration";
inline constexpr std::string_view kNamesSection = "ConfigNames";

// "Config01" ... "Config30": a name's key numbers its list position, from 1.
std::string ConfigNameKey(int number);

// The stored names, Config01 to Config30 in that order, gaps skipped. A name met
// again (ignoring case), the built-in name and an empty one are left out.
std::vector<std::string> ReadConfigNames(IniFile& ini);
// Rewrites the names section: every entry but the built-in one under the key of
// its position in the list, counted from 1. Throws IniWriteError.
void WriteConfigNames(IniFile& ini, const std::vector<std::string>& list, std::string_view builtIn);

// Would saving under a name make the list longer than the limit?
bool SaveWouldExceedLimit(std::size_t entries, bool nameListed);
// "Can't add more than 30 configurations."
std::string TooManyConfigurationsMessage();

// Positions of the entries a load drops, last first: those not stored, unless
// selected or built-in.
std::vector<std::size_t> EntriesToPrune(const std::vector<std::string>& list, std::optional<std::size_t> selected,
                                        std::string_view builtIn,
                                        const std::function<bool(const std::string&)>& isStored);

// Can the file hold a section of this name and give it back unchanged? Not with
// "]" (it ends a section name), a control character (it ends a line), a blank at
// either end or enclosing quotes (the file's reader drops them).
bool IsStorableConfigName(std::string_view name);
inline constexpr std::string_view kUnstorableNameMessage =
    "Can't save this name: a configuration name can't contain ] or control characters, begin or end with a "
    "blank, or be enclosed in quotes.";

// Empty after trimming blanks and control characters at both ends.
bool IsBlankName(std::string_view name);

// The three values outside any configuration; positions count from 1, 0 is none.
struct ProgramValues {
    int frameLimit = kDefaultFrameLimit;
    int lastConfiguration = 1;
    int lastHotkey = 1;
};
ProgramValues ReadProgramValues(IniFile& ini);
void WriteProgramValues(IniFile& ini, const ProgramValues& values);

// One remembered value per slot: taken when a control receives the focus, compared
// when it leaves. A leave without an entry counts as no change.
class ChangeTracker {
public:
    void Remember(std::size_t slot, int value);
    bool Changed(std::size_t slot, int value) const;

private:
    std::vector<std::optional<int>> values_;
};

}  // namespace core
