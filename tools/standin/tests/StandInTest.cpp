/*
 * Pins down how command-line words become an Options value and how the LCD content is drawn, pixel
 * by pixel. Both halves run on plain values and bitmaps, so a failure points straight at the
 * parser or the renderer.
 */
#include <gtest/gtest.h>

#include "tools/standin/LcdScene.h"
#include "tools/standin/StandInOptions.h"

using namespace standin;

TEST(StandInOptions, ParsesEveryOptionAndRejectsNonsense) {
    Options o;
    // An empty optional means success, hence ASSERT_FALSE; the checks below need a filled o.
    ASSERT_FALSE(ParseOptions({"--model", "TI-83+", "--view", "large", "--skin", "default", "--width-offset", "-1",
                               "--content", "card", "--advance", "message", "--x", "5", "--y", "+6"},
                              o));
    EXPECT_EQ(o.model, core::CalculatorModel::TI83Plus);
    EXPECT_EQ(o.view, core::EmulatorView::Large2x);
    EXPECT_EQ(o.skin, core::EmulatorSkin::Default);
    EXPECT_EQ(o.widthOffset, -1);
    EXPECT_EQ(o.content, Content::TestCard);
    EXPECT_EQ(o.advance, Advance::Message);
    EXPECT_EQ(o.y, 6);
    EXPECT_EQ(WindowTitle(o), "Virtual TI - TI-83+");

    // In order: unknown model, missing value, trailing letters after a number, unknown option,
    // unknown skin.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--model", "TI-84"}, {"--view"}, {"--x", "1x"}, {"--colour", "red"}, {"--skin", "blue"}}) {
        Options ignored;
        EXPECT_TRUE(ParseOptions(bad, ignored)) << bad[0];
    }
}

TEST(LcdScene, TestCardEdgesDifferFromTheirInnerNeighbours) {
    const int w = 96, h = 64;
    // Corners are left out, since a corner's neighbour lies on an edge itself.
    for (int x = 1; x < w - 1; ++x) {
        EXPECT_NE(TestCardPixel(x, 0, w, h), TestCardPixel(x, 1, w, h));
        EXPECT_NE(TestCardPixel(x, h - 1, w, h), TestCardPixel(x, h - 2, w, h));
    }
    for (int y = 1; y < h - 1; ++y) {
        EXPECT_NE(TestCardPixel(0, y, w, h), TestCardPixel(1, y, w, h));
        EXPECT_NE(TestCardPixel(w - 1, y, w, h), TestCardPixel(w - 2, y, w, h));
    }
}

TEST(LcdScene, LargeViewDoublesEveryDotAndContentMoves) {
    const gfx::Bitmap big = RenderLcd(Content::Moving, 320, 200, 2, 7);
    const gfx::Bitmap small = RenderLcd(Content::Moving, 160, 100, 1, 7);
    // At scale 2 the pixel (5, 3) must equal (2, 1) of the small picture.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(big.PixelColor(x, y), small.PixelColor(x / 2, y / 2));
    // One step further, from 7 to 8, must change the picture.
    EXPECT_NE(RenderLcd(Content::Moving, 160, 100, 1, 8), small);
}
