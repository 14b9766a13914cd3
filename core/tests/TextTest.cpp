/*
 * Pins exact results for three text helpers: removing spaces, padding with zeros on the left, and
 * comparing without regard to ASCII case.
 */
#include <gtest/gtest.h>

#include "core/Text.h"

using namespace core;

TEST(Text, StripBlanksRemovesSpacesOnly) {
    EXPECT_EQ(StripBlanks(" a b\tc "), "ab\tc");
    EXPECT_EQ(StripBlanks(""), "");
}

TEST(Text, ZeroPad) {
    struct Case { const char* text; std::size_t width; const char* out; };
    // Blanks go before the width counts: " 1 2" becomes "12", then "0012".
    for (auto c : {Case{"7", 2, "07"}, Case{"123", 2, "123"}, Case{" 1 2", 4, "0012"}, Case{"12", 4, "0012"},
                   Case{"10000", 4, "10000"}, Case{"", 2, "00"}})
        EXPECT_EQ(ZeroPad(c.text, c.width), c.out) << c.text;
}

TEST(Text, EqualsIgnoringCaseFoldsAsciiLettersOnly) {
    EXPECT_TRUE(EqualsIgnoringCase("Config01", "CONFIG01"));
    EXPECT_FALSE(EqualsIgnoringCase("ALPHA", "ALPHA "));
    EXPECT_FALSE(EqualsIgnoringCase("[", "{"));  // '[' is not a folded letter
}
