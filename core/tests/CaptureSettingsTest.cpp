/*
 * Checks how capture settings travel between a settings view and a section of an ini file. A view
 * backed by a map takes the place of the page and an in-memory store that of the file, so a test
 * fills one side, runs the transfer and compares the other. The view also logs each enabling rule
 * together with the value its field held at that moment, which lets the tests check the order of
 * setting and rule, not just the final values.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/CaptureSettings.h"
#include "core/MemorySettingsStore.h"

using namespace core;

namespace {

// The page's controls as plain values, with a log of the enabling rules run and
// of the values each rule saw.
class FakeView : public SettingsView {
public:
    FakeView() {
        // Every field must be present from the start, because the rule log and Get use at(), which
        // throws on a missing key.
        for (const FieldInfo& info : kSettingsFields) values[info.field] = 0;
    }
    int Get(SettingsField field) const override { return values.at(field); }
    void Set(SettingsField field, int value) override { values[field] = value; }
    // The value is copied into the log at the time of the call, so a rule run before its field was
    // set would show up with the old value.
    void RunEnablingRule(SettingsField field) override { rules.push_back({field, values.at(field)}); }

    std::map<SettingsField, int> values;
    std::vector<std::pair<SettingsField, int>> rules;
};

}  // namespace

TEST(CaptureSettings, WriteThenReadGivesTheSameValuesInTheFileForm) {
    MemorySettingsStore store;
    IniFile ini(store);
    FakeView page;
    page.values = {
        {SettingsField::Border, 1},      {SettingsField::InnerColor, 255}, {SettingsField::OuterColor, 16777215},
        {SettingsField::Palette, -1},    {SettingsField::Dithering, 2},    {SettingsField::Contrast, -5000},
        {SettingsField::Lightness, 50},  {SettingsField::Darkness, 0},     {SettingsField::Noise, 300},
        {SettingsField::Invert, 1},      {SettingsField::CaptureType, 0},  {SettingsField::CaptureInterval, 10000},
        {SettingsField::GifInterval, 30000},
    };
    WriteConfigSection(ini, "ALPHA", page);

    ASSERT_EQ(store.Sections().size(), 1u);
    std::vector<std::string> lines;
    for (const auto& e : store.Sections()[0].entries) lines.push_back(e.key + "=" + e.value);
    // List choices are stored one higher than on the page: Border 1 becomes 2, Dithering 2 becomes
    // 3, and no selection in Palette, -1, becomes 0. Colours, amounts, intervals and Invert are
    // stored unchanged. The order of the entries is part of the check.
    EXPECT_EQ(lines, (std::vector<std::string>{"Border=2", "Inner Color=255", "Outer Color=16777215", "Palette=0",
                                               "Dithering=3", "Contrast=-5000", "Lightness=50", "Darkness=0",
                                               "Noise=300", "Invert=1", "Capture Type=1", "Capture Interval=10000",
                                               "GIF Interval=30000"}));

    FakeView reread;
    // Written as ALPHA and read as alpha: the section is found in any case.
    ReadConfigSection(ini, "alpha", reread);
    EXPECT_EQ(reread.values, page.values);
    EXPECT_EQ(reread.rules, (std::vector<std::pair<SettingsField, int>>{{SettingsField::Border, 1},
                                                                        {SettingsField::CaptureType, 0}}));
}

TEST(CaptureSettings, ReadingKeepsWhatIsMissingAndDecodesOddValues) {
    MemorySettingsStore store;
    IniFile ini(store);
    // Each value tests one way of decoding. Border 5 would be item 4 after taking off the one,
    // which the list does not have; "zz" and "abc" are no numbers and fall back to the field's
    // default; Invert 7 shows as 1; a colour of -1 has no offset to take off and arrives as it is.
    for (auto [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"Border", "5"}, {"Contrast", "0x64"}, {"GIF Interval", "abc"}, {"Invert", "7"}, {"Dithering", "-1"},
             {"Capture Type", "zz"}, {"Inner Color", "-1"}})
        ini.WriteString("ODD", key, value);

    FakeView page;
    page.values[SettingsField::Palette] = 0;  // BLACK/WHITE, shown before
    page.values[SettingsField::Border] = 2;
    page.values[SettingsField::Noise] = 30;
    ReadConfigSection(ini, "ODD", page);
    EXPECT_EQ(page.values[SettingsField::Palette], 0);      // missing: kept
    EXPECT_EQ(page.values[SettingsField::Noise], 30);       // missing: kept
    EXPECT_EQ(page.values[SettingsField::Border], -1);      // outside the list: no selection
    EXPECT_EQ(page.values[SettingsField::Contrast], 100);   // hexadecimal
    EXPECT_EQ(page.values[SettingsField::GifInterval], 10); // its default; the control clamps it to 100
    EXPECT_EQ(page.values[SettingsField::Invert], 1);
    EXPECT_EQ(page.values[SettingsField::Dithering], -1);
    EXPECT_EQ(page.values[SettingsField::CaptureType], 0);  // default 1: the first item
    EXPECT_EQ(page.values[SettingsField::InnerColor], -1);
    // Both rules run even though Border ended without a selection and Capture Type only got its
    // default.
    EXPECT_EQ(page.rules.size(), 2u);

    FakeView untouched;
    untouched.values[SettingsField::Contrast] = 250;
    // A section that does not exist differs from one with missing keys: here the rules do not run
    // either.
    ReadConfigSection(ini, "NO SUCH SECTION", untouched);
    EXPECT_EQ(untouched.values[SettingsField::Contrast], 250);
    EXPECT_TRUE(untouched.rules.empty());
}

TEST(CaptureSettings, BuiltInValuesAndRulesAfterTheirFields) {
    FakeView page;
    ApplyBuiltInConfig(page);
    const std::map<SettingsField, int> expected = {
        {SettingsField::Border, 2},       {SettingsField::InnerColor, 16777215}, {SettingsField::OuterColor, 0},
        {SettingsField::Palette, 1},      {SettingsField::Dithering, 0},         {SettingsField::Contrast, 350},
        {SettingsField::Lightness, -50},  {SettingsField::Darkness, -50},        {SettingsField::Noise, 0},
        {SettingsField::Invert, 0},       {SettingsField::CaptureType, 1},       {SettingsField::CaptureInterval, 100},
        {SettingsField::GifInterval, 200},
    };
    // The whole map is compared, and the view holds an entry for everything in kSettingsFields, so
    // a new field there needs its built-in value in this list too.
    EXPECT_EQ(page.values, expected);
    // Each rule sees its own field already set and runs once.
    EXPECT_EQ(page.rules, (std::vector<std::pair<SettingsField, int>>{{SettingsField::Border, 2},
                                                                      {SettingsField::CaptureType, 1}}));
}
