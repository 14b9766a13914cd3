#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/CaptureRules.h"

using namespace core;

TEST(TargetName, LeavingTheBoxTrimsAndAddsTheGifExtension) {
    struct Case { const wchar_t* typed; const wchar_t* result; };  // null result: box unchanged
    const Case cases[] = {
        {L"calc", L"calc.gif"},
        {L"calc.GIF", L"calc.GIF"},
        {L"calc.Gif", L"calc.Gif"},
        {L"calc.bmp", L"calc.bmp.gif"},
        {L"  C:\\shots\\calc  ", L"C:\\shots\\calc.gif"},
        {L"C:\\my.shots\\calc", L"C:\\my.shots\\calc.gif"},  // a dot in the folder is no extension
        {L"C:calc", L"C:calc.gif"},
        {L"calc.gif.", L"calc.gif..gif"},
        {L"   ", nullptr},
        {L"", nullptr},
        // The user's characters stay as typed, whatever code page they are outside of.
        {L"C:\\shots\\Anne\u2019s calc", L"C:\\shots\\Anne\u2019s calc.gif"},
        {L" \u20ac 5 \u2013 \u017di\u017eek ", L"\u20ac 5 \u2013 \u017di\u017eek.gif"},
        {L"C:\\\u5199\u771f\\\u8868.GIF", L"C:\\\u5199\u771f\\\u8868.GIF"},
        {L"\u0141\u00f3d\u017a.\u0121if", L"\u0141\u00f3d\u017a.\u0121if.gif"},  // no extension but .gif in ASCII letters
    };
    for (const auto& c : cases) {
        const auto result = TargetAfterEditing(c.typed);
        if (!c.result) {
            EXPECT_FALSE(result);
        } else {
            ASSERT_TRUE(result);
            EXPECT_EQ(*result, c.result);
        }
    }
    // The dialog's name is not trimmed.
    EXPECT_EQ(WithGifExtension(L" a "), L" a .gif");
}

TEST(TargetName, AutomaticNamesTakeTheFirstFreeNumber) {
    struct Case {
        const wchar_t* target;
        std::set<std::wstring> present;
        const wchar_t* expected;
    };
    std::set<std::wstring> upTo9999;
    for (int k = 1; k <= 9999; ++k) {
        std::wstring number = std::to_wstring(k);
        upTo9999.insert(L"C:\\shots\\calc" + std::wstring(4 - std::min<std::size_t>(4, number.size()), L'0') + number + L".gif");
    }
    const Case cases[] = {
        {L"C:\\shots\\calc.gif", {}, L"C:\\shots\\calc0001.gif"},
        {L"C:\\shots\\calc.gif", {L"C:\\shots\\calc0001.gif", L"C:\\shots\\calc0002.gif"}, L"C:\\shots\\calc0003.gif"},
        {L"C:\\shots\\calc.gif", {L"C:\\shots\\calc0002.gif"}, L"C:\\shots\\calc0001.gif"},  // gaps are filled
        {L"C:\\shots\\calc.gif", upTo9999, L"C:\\shots\\calc10000.gif"},
        {L"C:\\shots\\my.calc.gif", {}, L"C:\\shots\\my0001.gif"},
        {L"C:\\shots\\CALC.GIF", {}, L"C:\\shots\\CALC0001.gif"},  // always a lower-case extension
        {L"C:calc.gif", {}, L"C:\\calc0001.gif"},  // a drive-only folder gets its backslash
        {L"calc.gif", {}, L"calc0001.gif"},
        {L"C:\\shots\\calc", {}, L"C:\\shots\\0001.gif"},  // no dot: an empty stem
        // Names that differ only outside ASCII are different names.
        {L"C:\\shots\\\u0152uvre\u2122.gif", {L"C:\\shots\\\u0152uvre0001.gif", L"C:\\shots\\?uvre?0001.gif"},
         L"C:\\shots\\\u0152uvre\u21220001.gif"},
        {L"C:\\\u5199\u771f\\\u8868\u30bd.gif", {L"C:\\\u5199\u771f\\\u8868\u30bd0001.gif"}, L"C:\\\u5199\u771f\\\u8868\u30bd0002.gif"},
    };
    for (const auto& c : cases) {
        const auto exists = [&](const std::wstring& name) { return c.present.count(name) > 0; };
        EXPECT_EQ(AutomaticFileName(c.target, exists), c.expected);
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
