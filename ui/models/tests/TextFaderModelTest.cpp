/*
 * Drives the text fader by calling Tick by hand, so no real time passes. The first test covers the
 * colour blend on its own, and the others follow the cycle of holding, fading and moving on,
 * including a stop in mid-fade and lists too short to fade.
 */
#include <gtest/gtest.h>

#include "ui/models/TextFaderModel.h"

using namespace ui;
using gfx::MakeColor;

TEST(TextFaderModel, BlendMovesEachChannelWithTruncation) {
    const gfx::Color navy = gfx::kNavy, white = gfx::kWhite;
    struct Case { int percent; gfx::Color expected; };
    // At 4 percent the red of navy on white is 255 - 1020 / 100 = 245 and the blue 255 - 508 / 100
    // = 250. Percentages outside 0 to 100 act like the nearer end.
    for (auto c : {Case{0, white}, Case{100, navy}, Case{4, MakeColor(245, 245, 250)},
                   Case{50, MakeColor(128, 128, 192)}, Case{96, MakeColor(11, 11, 134)}, Case{150, navy},
                   Case{-3, white}})
        EXPECT_EQ(BlendColor(navy, white, c.percent), c.expected) << c.percent;
    // Truncation favours the background: rising from 0 the half step gives 127, while falling from
    // 255 it gave 128 above.
    EXPECT_EQ(BlendColor(gfx::kWhite, gfx::kBlack, 50), MakeColor(127, 127, 127));
}

TEST(TextFaderModel, HoldsThenFadesInTwentyFiveStepsAndCycles) {
    TextFaderModel fader;
    fader.SetLines({"one", "two", "three"});
    EXPECT_EQ(fader.LineDelay(), 2000);
    fader.Tick();
    EXPECT_EQ(fader.CurrentLine(), 0u) << "inactive faders stand still";

    fader.SetActive(true);
    // The final 0 checks that the last line wraps round to the first.
    for (std::size_t line : {0u, 1u, 2u, 0u}) {
        ASSERT_EQ(fader.CurrentLine(), line);
        EXPECT_EQ(fader.TimerInterval(), 2000);
        for (int step = 1; step <= 24; ++step) {
            fader.Tick();
            ASSERT_EQ(fader.FadePercent(), 4 * step);
            ASSERT_EQ(fader.TimerInterval(), 30);
        }
        // The 25th tick brings the fade to 100, which is never seen from outside: the line changes
        // and the fade returns to 0 in the same call.
        fader.Tick();
        EXPECT_EQ(fader.FadePercent(), 0);
    }
}

TEST(TextFaderModel, LooksCrossFadeBetweenTheTwoLines) {
    TextFaderModel fader;
    fader.SetLines({"Image not saved!", ""});
    fader.SetActive(true);
    auto look = fader.Look(gfx::kNavy, gfx::kWhite);
    EXPECT_EQ(look.shown, "Image not saved!");
    EXPECT_EQ(look.shownColor, gfx::kNavy);
    EXPECT_EQ(look.next, "");
    // Three ticks make 12 percent, leaving 88 for the line that is going. The second line is empty
    // but still counts as a line to fade to.
    for (int i = 0; i < 3; ++i) fader.Tick();
    look = fader.Look(gfx::kNavy, gfx::kWhite);
    EXPECT_EQ(look.shownColor, BlendColor(gfx::kNavy, gfx::kWhite, 88));
    EXPECT_EQ(look.nextColor, BlendColor(gfx::kNavy, gfx::kWhite, 12));
}

TEST(TextFaderModel, StoppingMidFadeLeavesTheCurrentLineAndResumesFromIt) {
    TextFaderModel fader;
    fader.SetLines({"a", "b"});
    fader.SetLineDelay(200);
    fader.SetActive(true);
    // 25 ticks finish the first fade and the other 5 bring the second to 20 percent.
    for (int i = 0; i < 30; ++i) fader.Tick();  // into the fade from "b" back to "a"
    ASSERT_EQ(fader.CurrentLine(), 1u);
    ASSERT_GT(fader.FadePercent(), 0);
    fader.SetActive(false);
    EXPECT_EQ(fader.CurrentLine(), 1u);
    EXPECT_EQ(fader.FadePercent(), 0);
    EXPECT_EQ(fader.Look(gfx::kBlack, gfx::kWhite).shownColor, gfx::kBlack);
    fader.Tick();
    EXPECT_EQ(fader.FadePercent(), 0);
    fader.SetActive(true);
    // Since stopping cleared the fade, the line holds for its full delay again instead of the 30
    // ms of a fade step.
    EXPECT_EQ(fader.TimerInterval(), 200);
    EXPECT_EQ(fader.CurrentLine(), 1u);
}

TEST(TextFaderModel, NoLinesOrOneLineNeverFade) {
    TextFaderModel fader;
    fader.SetActive(true);
    fader.Tick();
    // Without lines there is nothing to index, so Look returns empty text.
    EXPECT_EQ(fader.Look(gfx::kBlack, gfx::kWhite).shown, "");
    fader.SetLines({"only"});
    fader.SetActive(true);
    fader.Tick();
    EXPECT_EQ(fader.FadePercent(), 0);
    EXPECT_EQ(fader.CurrentLine(), 0u);
}
