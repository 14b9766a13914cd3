/*
 * Checks the table of emulator window layouts and what is worked out from it. An entry is found by
 * model and exact window width and tells where the LCD lies in the window. LayoutGrab turns an
 * entry and a border mode into a bitmap size, the rectangles to draw and the LCD's place among
 * them; PlanGrab does the lookup for a window on screen and adds the rectangle to copy from.
 * Layouts are checked against fixed numbers and also by painting each one on a canvas of
 * characters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/LcdGeometry.h"

using namespace core;
using M = CalculatorModel;

TEST(LcdGeometry, TableHas28EntriesAndNoWidthTwicePerModel) {
    const auto table = LcdGeometryTable();
    EXPECT_EQ(table.size(), 28u);
    std::set<std::pair<M, int>> seen;
    // The lookup has only model and width to go by, so a repeated pair would leave one of its
    // entries out of reach. insert gives false in second for a pair already seen.
    for (const auto& e : table) EXPECT_TRUE(seen.insert({e.model, e.windowWidth}).second);
}

TEST(LcdGeometry, LookupByModelAndExactWidth) {
    struct Case { M model; int width; bool found; int x = 0, y = 0, w = 0, h = 0; };
    const Case cases[] = {
        {M::TI89, 168, true, 4, 23, 160, 100},
        {M::TI89, 444, true, 60, 104, 320, 200},
        {M::TI92Plus, 1036, true, 244, 94, 480, 256},  // shares the TI-92 entries
        {M::TI83Plus, 150, true, 28, 39, 96, 64},
        {M::TI83Plus, 149, false},  // the TI-83's width
        {M::TI83, 112, true, 4, 23, 96, 64},
        {M::TI89, 169, false},
        {M::TI89, 167, false},
        {M::None, 168, false},
    };
    for (const auto& c : cases) {
        const auto e = FindLcdGeometry(c.model, c.width);
        ASSERT_EQ(e.has_value(), c.found) << int(c.model) << " " << c.width;
        // The check above has already settled that no entry was expected here, so there is nothing
        // to compare.
        if (!e) continue;
        EXPECT_EQ(e->offsetX, c.x);
        EXPECT_EQ(e->offsetY, c.y);
        EXPECT_EQ(e->lcdWidth, c.w);
        EXPECT_EQ(e->lcdHeight, c.h);
    }
}

TEST(LayoutGrab, BitmapSizesRingsAndLcdPlace) {
    const auto normal = *LcdGeometryFor(M::TI89, EmulatorView::Normal1x, EmulatorSkin::None);
    const auto large = *LcdGeometryFor(M::TI89, EmulatorView::Large2x, EmulatorSkin::None);
    // lcdAt is both the left and the top of the LCD, which is the border's thickness. In the large
    // view with mode 2 it is 4, so the bitmap is 320 + 8 by 200 + 8. The normal view manages with
    // one rectangle, its edge being the outer ring and its inside the inner one; the large view
    // needs two, as its rings are two pixels thick and an edge only one.
    struct Case { LcdGeometryEntry entry; int mode; int w, h, rects, lcdAt; };
    const Case cases[] = {
        {normal, 0, 160, 100, 0, 0}, {normal, 1, 162, 102, 1, 1}, {normal, 2, 164, 104, 1, 2},
        {large, 0, 320, 200, 0, 0},  {large, 1, 324, 204, 2, 2},  {large, 2, 328, 208, 2, 4},
    };
    for (const auto& c : cases) {
        const auto layout = std::optional(LayoutGrab(c.entry, c.mode));
        EXPECT_EQ(layout->bitmapWidth, c.w);
        EXPECT_EQ(layout->bitmapHeight, c.h);
        EXPECT_EQ(layout->rectangleCount, c.rects);
        EXPECT_EQ(layout->lcd, (Rect{c.lcdAt, c.lcdAt, c.lcdAt + c.entry.lcdWidth, c.lcdAt + c.entry.lcdHeight}));
    }
    // One pixel inside the first rectangle on all sides, so its edge becomes the second pixel of
    // the outer ring.
    EXPECT_EQ(LayoutGrab(large, 2).rectangles[1], (Rect{1, 1, 327, 207}));
}

TEST(LayoutGrab, ModeOutsideTheListIsLaidOutWithoutBorder) {
    const auto normal = *LcdGeometryFor(M::TI89, EmulatorView::Normal1x, EmulatorSkin::None);
    // Such a mode is neither clamped to the nearest valid one nor multiplied into a margin; the
    // result equals mode 0.
    for (int mode : {3, -1, 100}) {
        const GrabLayout layout = LayoutGrab(normal, mode);
        EXPECT_EQ(layout.bitmapWidth, 160);
        EXPECT_EQ(layout.bitmapHeight, 100);
        EXPECT_EQ(layout.rectangleCount, 0);
        EXPECT_EQ(layout.lcd, (Rect{0, 0, 160, 100}));
    }
}

// Every entry and border mode against the sizes of the table of outputs, and the
// rings a drawing of the layout leaves around the LCD.
TEST(LayoutGrab, AllEntriesAndModesGiveTheListedSizesAndRings) {
    for (const auto& e : LcdGeometryTable()) {
        // The mode is the number of rings and this the thickness of one, so mode 2 in the large
        // view gives a margin of 4 on each side.
        const int ring = e.view == EmulatorView::Large2x ? 2 : 1;
        for (int mode = 0; mode < 3; ++mode) {
            // Names the entry and mode in each failure message, which would otherwise show only
            // bare numbers from somewhere in the loops.
            SCOPED_TRACE(std::string(ModelTitleText(e.model)) + " " + std::string(ViewName(e.view)) + " " +
                         std::string(SkinName(e.skin)) + " mode " + std::to_string(mode));
            const GrabLayout layout = LayoutGrab(e, mode);
            const int margin = mode * ring;
            ASSERT_EQ(layout.bitmapWidth, e.lcdWidth + 2 * margin);
            ASSERT_EQ(layout.bitmapHeight, e.lcdHeight + 2 * margin);
            // Paint the rectangles as pen edge plus brush inside, then the LCD: 'o' outer, 'i' inner, 'L' LCD.
            std::vector<std::string> canvas(std::size_t(layout.bitmapHeight), std::string(std::size_t(layout.bitmapWidth), '.'));
            // The order of the rectangles counts: each paints over the ones before. Drawn last,
            // the first rectangle of a large layout would cover the second one's edge with its
            // inside and leave the outer ring one pixel thick.
            for (int r = 0; r < layout.rectangleCount; ++r) {
                const Rect& rect = layout.rectangles[r];
                for (int y = rect.top; y < rect.bottom; ++y)
                    for (int x = rect.left; x < rect.right; ++x) {
                        // Right and bottom lie just outside the rectangle, so its last column is
                        // right - 1 and its last row bottom - 1.
                        const bool edge = x == rect.left || x == rect.right - 1 || y == rect.top || y == rect.bottom - 1;
                        canvas[std::size_t(y)][std::size_t(x)] = edge ? 'o' : 'i';
                    }
            }
            for (int y = layout.lcd.top; y < layout.lcd.bottom; ++y)
                for (int x = layout.lcd.left; x < layout.lcd.right; ++x) canvas[std::size_t(y)][std::size_t(x)] = 'L';
            ASSERT_EQ(layout.lcd.Width(), e.lcdWidth);
            ASSERT_EQ(layout.lcd.Height(), e.lcdHeight);
            // Along the middle row from the left edge: the rings, then the LCD; nothing left unpainted.
            const std::string& row = canvas[std::size_t(layout.bitmapHeight / 2)];
            std::string expectedRings = std::string(std::size_t(mode > 0 ? ring : 0), 'o') +
                                        std::string(std::size_t(mode > 1 ? ring : 0), 'i');
            // The extra character takes in the first LCD pixel, so a ring that is too thick fails
            // as well as one too thin. Large view, mode 2: "ooiiL".
            EXPECT_EQ(row.substr(0, expectedRings.size() + 1), expectedRings + "L");
            for (const auto& line : canvas) EXPECT_EQ(line.find('.'), std::string::npos);
            // The top row is all outer colour once there is a border.
            if (mode > 0) {
                EXPECT_EQ(canvas.front(), std::string(std::size_t(layout.bitmapWidth), 'o'));
            }
        }
    }
}

TEST(PlanGrab, SourceRectangleFollowsTheWindowAndUnknownWidthsFail) {
    // The window is 268 - 100 = 168 wide, which is the TI-89 entry with its LCD at 4, 23 and 160
    // by 100 in size. The source therefore starts at 100 + 4 and 50 + 23 and ends at 264, 173. The
    // border widens the bitmap to 162 but not the source.
    const auto plan = PlanGrab(M::TI89, Rect{100, 50, 268, 200}, 1);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->source, (Rect{104, 73, 264, 173}));
    EXPECT_EQ(plan->layout.bitmapWidth, 162);
    // One pixel wider, 169, matches no entry, and the nearest width is not taken instead.
    EXPECT_FALSE(PlanGrab(M::TI89, Rect{100, 50, 269, 200}, 1));
    EXPECT_FALSE(PlanGrab(M::None, Rect{100, 50, 268, 200}, 1));
    const auto tooNarrowOrWide = PlanGrab(M::TI83Plus, Rect{0, 0, 149, 300}, 0);  // the TI-83's Default width
    EXPECT_FALSE(tooNarrowOrWide);
}
