#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/CaptureRules.h"

using namespace core;

TEST(TargetName, LeavingTheBoxTrimsAndAddsTheGifExtension) {
    struct Case { const char* typed; const char* result; };  // null result: box unchanged
    const Case cases[] = {
        {"calc", "calc.gif"},
        {"calc.GIF", "calc.GIF"},
        {"calc.Gif", "calc.Gif"},
        {"calc.bmp", "calc.bmp.gif"},
        {"  C:\\shots\\calc  ", "C:\\shots\\calc.gif"},
        {"C:\\my.shots\\calc", "C:\\my.shots\\calc.gif"},  // a dot in the folder is no extension
        {"C:calc", "C:calc.gif"},
        {"calc.gif.", "calc.gif..gif"},
        {"   ", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto result = TargetAfterEditing(c.typed);
        if (!c.result) {
            EXPECT_FALSE(result) << c.typed;
        } else {
            ASSERT_TRUE(result) << c.typed;
            EXPECT_EQ(*result, c.result);
        }
    }
    // The dialog's name is not trimmed.
    EXPECT_EQ(WithGifExtension(" a "), " a .gif");
}

TEST(TargetName, AutomaticNamesTakeTheFirstFreeNumber) {
    struct Case {
        const char* target;
        std::set<std::string> present;
        const char* expected;
    };
    std::set<std::string> upTo9999;
    for (int k = 1; k <= 9999; ++k) {
        std::string number = std::to_string(k);
        upTo9999.insert("C:\\shots\\calc" + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number + ".gif");
    }
    const Case cases[] = {
        {"C:\\shots\\calc.gif", {}, "C:\\shots\\calc0001.gif"},
        {"C:\\shots\\calc.gif", {"C:\\shots\\calc0001.gif", "C:\\shots\\calc0002.gif"}, "C:\\shots\\calc0003.gif"},
        {"C:\\shots\\calc.gif", {"C:\\shots\\calc0002.gif"}, "C:\\shots\\calc0001.gif"},  // gaps are filled
        {"C:\\shots\\calc.gif", upTo9999, "C:\\shots\\calc10000.gif"},
        {"C:\\shots\\my.calc.gif", {}, "C:\\shots\\my0001.gif"},
        {"C:\\shots\\CALC.GIF", {}, "C:\\shots\\CALC0001.gif"},  // always a lower-case extension
        {"C:calc.gif", {}, "C:\\calc0001.gif"},  // a drive-only folder gets its backslash
        {"calc.gif", {}, "calc0001.gif"},
        {"C:\\shots\\calc", {}, "C:\\shots\\0001.gif"},  // no dot: an empty stem
    };
    for (const auto& c : cases) {
        const auto exists = [&](const std::string& name) { return c.present.count(name) > 0; };
        EXPECT_EQ(AutomaticFileName(c.target, exists), c.expected) << c.target;
    }
}

TEST(CaptureRules, CounterTextAndPreviewPlace) {
    EXPECT_EQ(CounterText(1), "0001");
    EXPECT_EQ(CounterText(42), "0042");
    EXPECT_EQ(CounterText(9999), "9999");
    EXPECT_EQ(CounterText(10000), "10000");

    struct Case { int w, h, left, top; };
    const Case cases[] = {{98, 66, 131, 36}, {360, 138, 0, 0}, {488, 264, 0, 0}, {328, 208, 16, 0}, {96, 64, 132, 37}};
    for (const auto& c : cases) {
        const PreviewPlace p = PlacePreview(c.w, c.h);
        EXPECT_EQ(p.left, c.left) << c.w << "x" << c.h;
        EXPECT_EQ(p.top, c.top) << c.w << "x" << c.h;
    }
}

// The wait compares the seconds field and then the milliseconds field of the
// elapsed time, never the elapsed time as a whole.
TEST(WaitEndRule, EndsByTheFieldsOfTheElapsedTime) {
    struct Case {
        int ms;
        std::vector<std::int64_t> checks;  // elapsed times of successive checks
        int endsAt;                        // index of the check that ends the wait, -1 none
    };
    const Case cases[] = {
        {0, {0}, 0},
        {10, {0, 5, 9, 10}, 3},
        {750, {0, 700, 749, 751}, 3},
        {1500, {0, 999, 1000, 1499, 1500}, 4},
        {1500, {0, 1200, 1600}, 2},
        // Held up past a full second: the milliseconds field must come round again.
        {250, {0, 1100, 1200, 1249, 1250}, 4},
        // The seconds field reached, then the milliseconds field decides even in a later second.
        {2100, {1000, 2050, 3000, 3099, 3100}, 4},
        {10000, {9999, 10000, 10001}, 1},
    };
    for (const auto& c : cases) {
        WaitEndRule rule(c.ms);
        int endedAt = -1;
        for (std::size_t i = 0; i < c.checks.size(); ++i)
            if (rule.Reached(c.checks[i])) {
                endedAt = int(i);
                break;
            }
        EXPECT_EQ(endedAt, c.endsAt) << "wait " << c.ms;
    }
}
