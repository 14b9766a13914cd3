/*
 * Checks the list of configuration names and the program's own values, both kept in an ini file
 * over an in-memory store. Names are stored under numbered keys that follow the list, and reading
 * them back goes by those numbers and drops repeats. Further tests cover the limit on the list,
 * the pruning of names without stored settings and the names that are refused. The last one covers
 * a tracker that compares a field's value with the one remembered when it was entered.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Configurations.h"
#include "core/MemorySettingsStore.h"

using namespace core;

namespace {

// Gives the names section as "key=value" lines in stored order, or nothing if the section is
// absent.
std::vector<std::string> NameLines(const MemorySettingsStore& store) {
    std::vector<std::string> lines;
    for (const auto& section : store.Sections())
        if (section.name == kNamesSection)
            for (const auto& e : section.entries) lines.push_back(e.key + "=" + e.value);
    return lines;
}

}  // namespace

TEST(ConfigNames, KeysSkipTheBuiltInsPositionAndFollowTheList) {
    MemorySettingsStore store;
    IniFile ini(store);
    const std::string builtIn(kBuiltInConfigName);
    // The number in the key is the position in the list, counted from 1. The built-in name uses up
    // position 2 without being written, so ZULU gets Config03 and there is no Config02.
    WriteConfigNames(ini, {"ALPHA", builtIn, "ZULU"}, builtIn);
    EXPECT_EQ(NameLines(store), (std::vector<std::string>{"Config01=ALPHA", "Config03=ZULU"}));

    // After a delete the names are numbered anew from the shorter list.
    WriteConfigNames(ini, {builtIn, "ZULU"}, builtIn);
    // Config01 and Config03 of the first call must be gone, or the deleted name would come back at
    // the next reading.
    EXPECT_EQ(NameLines(store), (std::vector<std::string>{"Config02=ZULU"}));
}

TEST(ConfigNames, ReadingTakesConfig01To30WhateverIsMissing) {
    MemorySettingsStore store;
    IniFile ini(store);
    ini.WriteString("ConfigNames", "Config30", "LAST");
    ini.WriteString("ConfigNames", "Config31", "NEVER");
    ini.WriteString("ConfigNames", "Config02", "SECOND");
    ini.WriteString("ConfigNames", "Config05", "second");            // again, other case
    ini.WriteString("ConfigNames", "Config07", "gray with high contrast");
    ini.WriteString("ConfigNames", "Config08", "");
    ini.WriteString("ConfigNames", "Config1", "NOT A KEY OF OURS");
    // SECOND comes first although LAST was stored before it, since the key numbers set the order
    // and not the file. The repeat in other case and the empty name are dropped, Config31 is past
    // the last number, and Config1 lacks the leading zero.
    EXPECT_EQ(ReadConfigNames(ini), (std::vector<std::string>{"SECOND", "LAST"}));
    EXPECT_EQ(ConfigNameKey(7), "Config07");
    EXPECT_EQ(ConfigNameKey(30), "Config30");
}

TEST(ConfigNames, TheLimitCountsTheNewNameAndTheBuiltIn) {
    EXPECT_FALSE(SaveWouldExceedLimit(29, false));  // 29 entries and a new name: 30
    EXPECT_TRUE(SaveWouldExceedLimit(30, false));   // a 31st
    // Saving over a listed name adds nothing: 30 entries stay 30, while 31 are too many even then.
    EXPECT_FALSE(SaveWouldExceedLimit(30, true));   // saving over a listed name
    EXPECT_TRUE(SaveWouldExceedLimit(31, true));
}

TEST(ConfigNames, PruningDropsUnstoredNamesButTheSelectedAndTheBuiltIn) {
    const std::string builtIn(kBuiltInConfigName);
    const std::set<std::string> stored = {"BETA"};
    auto isStored = [&](const std::string& name) { return stored.count(name) > 0; };
    const std::vector<std::string> list = {"ALPHA", "BETA", "DELTA", builtIn, "TYPED"};
    // The indexes come highest first, so entries can be deleted in this order without moving those
    // still to go. TYPED at 4 is spared as the selected entry; with no selection, in the next
    // check, it goes as well.
    EXPECT_EQ(EntriesToPrune(list, 4, builtIn, isStored), (std::vector<std::size_t>{2, 0}));
    EXPECT_EQ(EntriesToPrune(list, std::nullopt, builtIn, isStored), (std::vector<std::size_t>{4, 2, 0}));
    EXPECT_TRUE(EntriesToPrune({builtIn}, std::nullopt, builtIn, isStored).empty());
}

TEST(ConfigNames, NamesTheFileCanHold) {
    for (const char* good : {"ALPHA", "A B", "[A", "X=Y", "\"A", "A'", "; NOT A COMMENT", "É"})
        EXPECT_TRUE(IsStorableConfigName(good)) << good;
    // Refused are a closing bracket anywhere, tabs and line breaks, a blank at either end, and a
    // pair of matching quotes around the name. A single quote mark, as in "A or A', is accepted.
    for (const char* bad : {"", "A]B", "]", "A\tB", "A\rB", "A\nB", " ALPHA", "ALPHA ", "\"A\"", "'A'"})
        EXPECT_FALSE(IsStorableConfigName(bad)) << bad;
    // Control characters such as \x01 count as blank too, not just spaces and tabs.
    EXPECT_TRUE(IsBlankName(" \t \x01"));
    EXPECT_FALSE(IsBlankName(" a "));
}

TEST(ProgramValues, DefaultsWhenMissingOrNotANumberAndWrittenInOrder) {
    MemorySettingsStore store;
    IniFile ini(store);
    ProgramValues values = ReadProgramValues(ini);
    EXPECT_EQ(values.frameLimit, 3000);
    EXPECT_EQ(values.lastConfiguration, 1);
    EXPECT_EQ(values.lastHotkey, 1);

    ini.WriteString("Configuration", "Max. number of images in GIF", "0x10");
    ini.WriteString("Configuration", "Last configuration used", "many");
    ini.WriteString("configuration", "last hotkey", "0");
    values = ReadProgramValues(ini);
    EXPECT_EQ(values.frameLimit, 16);
    EXPECT_EQ(values.lastConfiguration, 1);
    EXPECT_EQ(values.lastHotkey, 0);

    MemorySettingsStore fresh;
    IniFile out(fresh);
    WriteProgramValues(out, {5, 0, 2});
    ASSERT_EQ(fresh.Sections().size(), 1u);
    std::vector<std::string> lines;
    for (const auto& e : fresh.Sections()[0].entries) lines.push_back(e.key + "=" + e.value);
    EXPECT_EQ(lines, (std::vector<std::string>{"Max. number of images in GIF=5", "Last configuration used=0",
                                               "Last HotKey=2"}));
}

TEST(ChangeTracker, ComparesWithTheValueOnEntryOnly) {
    ChangeTracker tracker;
    EXPECT_FALSE(tracker.Changed(3, 50));  // left without an entry
    tracker.Remember(3, 0);
    tracker.Remember(1, 7);
    EXPECT_TRUE(tracker.Changed(3, 50));
    // Asking does not update what was remembered: after the yes for 50, field 3 is still compared
    // with 0. Field 1 keeps its own value beside it.
    EXPECT_FALSE(tracker.Changed(3, 0));
    EXPECT_FALSE(tracker.Changed(1, 7));
    tracker.Remember(3, 50);  // entered again: the new value counts
    EXPECT_FALSE(tracker.Changed(3, 50));
    EXPECT_TRUE(tracker.Changed(3, 0));
}
