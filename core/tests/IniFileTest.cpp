/*
 * Checks the ini layer over an in-memory store: how number texts are parsed, how defaults and
 * names in any case work, and how a refused change is reported. Text that is not entirely a number
 * in range gives the caller's fallback. A refused write or delete raises IniWriteError and leaves
 * the stored value as it was.
 */
#include <gtest/gtest.h>

#include "core/IniFile.h"
#include "core/MemorySettingsStore.h"

using namespace core;

TEST(IniInteger, DecimalHexadecimalAndGarbage) {
    struct Case {
        const char* text;
        int expected;
    };
    // None of the valid texts gives this number, so a fallback cannot be mistaken for a parsed
    // value.
    const int fallback = -777;
    // Hexadecimal may use all 32 bits and wraps into the sign: 0xFFFFFFFF gives -1, while
    // 0x100000000 needs a 33rd bit and falls back. Decimal ends at the range of int, so 2147483648
    // already falls back.
    for (const Case c : {Case{"0", 0}, Case{"42", 42}, Case{"-50", -50}, Case{"+7", 7}, Case{"007", 7},
                         Case{"16777215", 16777215}, Case{"2147483647", 2147483647}, Case{"-2147483648", -2147483647 - 1},
                         Case{"0x64", 100}, Case{"0X1f", 31}, Case{"0xFFFFFFFF", -1}, Case{"0x7fffffff", 2147483647},
                         Case{"", fallback}, Case{"abc", fallback}, Case{"12abc", fallback}, Case{" 12", fallback},
                         Case{"1.5", fallback}, Case{"-", fallback}, Case{"+-3", fallback}, Case{"0x", fallback},
                         Case{"0xG1", fallback}, Case{"0x-1", fallback}, Case{"0x100000000", fallback},
                         Case{"2147483648", fallback}, Case{"99999999999999999999", fallback}})
        EXPECT_EQ(ParseIniInteger(c.text, fallback), c.expected) << '"' << c.text << '"';
}

TEST(IniFile, ReadsWithDefaultsAndTellsKeysFromSections) {
    MemorySettingsStore store;
    IniFile ini(store);
    EXPECT_EQ(ini.ReadInteger("Configuration", "Last HotKey", 1), 1);
    EXPECT_EQ(ini.ReadString("ConfigNames", "Config01", "Config 01"), "Config 01");
    EXPECT_FALSE(ini.SectionExists("ALPHA"));

    ini.WriteInteger("ALPHA", "Contrast", -50);
    // Goes into the existing ALPHA section, as the lookups below show.
    ini.WriteString("alpha", "Name", "x");
    EXPECT_EQ(ini.ReadInteger("Alpha", "contrast", 0), -50);
    EXPECT_TRUE(ini.ValueExists("ALPHA", "NAME"));
    EXPECT_TRUE(ini.SectionExists("ALPHA"));
    EXPECT_FALSE(ini.ValueExists("ALPHA", "Border"));

    ini.DeleteKey("ALPHA", "Name");
    EXPECT_FALSE(ini.ValueExists("ALPHA", "Name"));
    ini.EraseSection("ALPHA");
    EXPECT_FALSE(ini.SectionExists("ALPHA"));
}

TEST(IniFile, ARefusedChangeRaisesUnableToWrite) {
    MemorySettingsStore store("C:\\data\\Lumigrab.ini");
    IniFile ini(store);
    ini.WriteInteger("S", "K", 1);
    // Set only after the first write, which must succeed to leave a value that the refused changes
    // could damage.
    store.refuseWrites = true;
    const std::function<void()> changes[] = {
        [&] { ini.WriteInteger("S", "K", 2); },
        [&] { ini.WriteString("S", "K", "x"); },
        [&] { ini.DeleteKey("S", "K"); },
        [&] { ini.EraseSection("S"); },
    };
    for (const auto& change : changes) {
        try {
            change();
            // Reached only if the change did not throw. The failure is not fatal, so the remaining
            // changes are still tried.
            ADD_FAILURE() << "no error";
        } catch (const IniWriteError& e) {
            EXPECT_STREQ(e.what(), "Unable to write to C:\\data\\Lumigrab.ini");
        }
    }
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1);
}
