/*
 * Checks the numeric edit box without a window: how its text is read, when it is clamped, how the
 * buttons step, and which keys it takes. SetText stores text untouched and Value reads it
 * unclamped, while Leave, SetValue and the step methods write a clamped number back. Most tests
 * use a range with negatives and one without, because the minimum decides both the fallback value
 * and whether a minus sign is allowed.
 */
#include <gtest/gtest.h>

#include "ui/models/SpinEditModel.h"

using ui::SpinEditModel;

TEST(SpinEditModel, ReadsTextAsTypedAndNonNumbersAsMinimum) {
    SpinEditModel noise(0, 300, 10);
    SpinEditModel contrast(-5000, 5000, 50);
    struct Case { const char* text; int noise; int contrast; };
    // Numbers read the same in both models even outside their ranges, while unreadable text gives
    // each model its own minimum, 0 or -5000. The twenty nines saturate at the largest int instead
    // of overflowing.
    for (auto c : {Case{"120", 120, 120}, Case{"9999", 9999, 9999}, Case{"-40", -40, -40}, Case{" 7 ", 7, 7},
                   Case{"", 0, -5000}, Case{"-", 0, -5000}, Case{"abc", 0, -5000}, Case{"12a", 0, -5000},
                   Case{"99999999999999999999", 2147483647, 2147483647}}) {
        noise.SetText(c.text);
        contrast.SetText(c.text);
        EXPECT_EQ(noise.Value(), c.noise) << c.text;
        EXPECT_EQ(contrast.Value(), c.contrast) << c.text;
    }
}

TEST(SpinEditModel, LeavingClampsAndRewritesTheBox) {
    SpinEditModel gif(100, 30000, 10, 100);
    struct Case { const char* typed; const char* shown; };
    // 9999 is inside 100 to 30000 and stays; 0250 is in range too but loses its leading zero,
    // because the box is rewritten from the number.
    for (auto c : {Case{"50", "100"}, Case{"9999", "9999"}, Case{"abc", "100"}, Case{"0250", "250"}}) {
        gif.SetText(c.typed);
        gif.Leave();
        EXPECT_EQ(gif.Text(), c.shown) << c.typed;
    }
    SpinEditModel noise(0, 300, 10);
    noise.SetText("9999");
    EXPECT_EQ(noise.Value(), 9999);  // what the exit check compares, before the clamp
    noise.Leave();
    EXPECT_EQ(noise.Value(), 300);
}

TEST(SpinEditModel, ProgramValuesAreClamped) {
    SpinEditModel gif(100, 30000, 10, 100);
    gif.SetValue(10);  // the INI default of a malformed GIF interval
    EXPECT_EQ(gif.Text(), "100");
    gif.SetValue(40000);
    EXPECT_EQ(gif.Text(), "30000");
    gif.SetValue(-50);
    EXPECT_EQ(gif.Value(), 100);
    // The first model is given its start value, the second falls back to its minimum.
    EXPECT_EQ(SpinEditModel(10, 10000, 10, 10).Text(), "10");
    EXPECT_EQ(SpinEditModel(-5000, 5000, 50).Text(), "-5000");
}

TEST(SpinEditModel, StepsStopAtTheEnds) {
    SpinEditModel contrast(-5000, 5000, 50, 4980);
    // 4980 + 50 would be 5030, so the step is cut to the maximum instead of being refused.
    contrast.StepUp();
    EXPECT_EQ(contrast.Value(), 5000);  // beyond the typed limit of four characters
    contrast.StepUp();
    EXPECT_EQ(contrast.Value(), 5000);
    contrast.SetValue(0);
    contrast.StepDown();
    EXPECT_EQ(contrast.Text(), "-50");

    SpinEditModel noise(0, 300, 10);
    // Clamping first gives 300 - 10 = 290; stepping from the typed number would give 9989, which
    // clamps to 300 and hides the step.
    noise.SetText("9999");
    noise.StepDown();  // from the clamped value, not from the typed one
    EXPECT_EQ(noise.Value(), 290);
    // Unreadable text counts as the minimum 0, so one step up gives 10. Of the two steps down, the
    // second would reach -10 and is held at 0.
    noise.SetText("x");
    noise.StepUp();
    EXPECT_EQ(noise.Value(), 10);
    noise.StepDown();
    noise.StepDown();
    EXPECT_EQ(noise.Value(), 0);
}

TEST(SpinEditModel, TypingAcceptsDigitsSignAndAtMostFourCharacters) {
    SpinEditModel contrast(-5000, 5000, 50);
    SpinEditModel noise(0, 300, 10);
    // The selection is half-open, and what it covers does not count towards the limit: typing over
    // 1 to 2 of 1234 keeps three characters and adds one, which makes four. Only the minus sign
    // depends on the range, so the two expected results differ just in cases that type one.
    struct Case { const char* text; std::size_t start, end; char ch; bool contrast, noise; };
    for (auto c : {
             Case{"", 0, 0, '5', true, true},
             Case{"123", 3, 3, '4', true, true},
             Case{"1234", 4, 4, '5', false, false},   // the limit
             Case{"1234", 0, 4, '5', true, true},     // typing over a selection
             Case{"1234", 1, 2, '9', true, true},
             Case{"", 0, 0, '-', true, false},        // a sign only where negatives exist
             Case{"500", 0, 0, '-', true, false},
             Case{"-500", 0, 0, '-', false, false},   // one sign
             Case{"-500", 0, 1, '-', true, false},    // replacing the sign
             Case{"-500", 0, 0, '1', false, false},   // nothing in front of the sign
             Case{"-50", 2, 2, '-', false, false},    // only in front
             Case{"-50", 3, 3, '0', true, true},
             Case{"12", 2, 2, 'a', false, false},
             Case{"12", 2, 2, '.', false, false},
             Case{"12", 2, 2, ' ', false, false},
         }) {
        EXPECT_EQ(contrast.AcceptsTyping(c.text, c.start, c.end, c.ch), c.contrast)
            << c.text << " [" << c.start << "," << c.end << ") " << c.ch;
        EXPECT_EQ(noise.AcceptsTyping(c.text, c.start, c.end, c.ch), c.noise)
            << c.text << " [" << c.start << "," << c.end << ") " << c.ch;
    }
}
