#include <gtest/gtest.h>

#include <set>

#include "core/LcdGeometry.h"

using namespace core;
using M = CalculatorModel;

TEST(LcdGeometry, TableHas28EntriesAndNoWidthTwicePerModel) {
    const auto table = LcdGeometryTable();
    EXPECT_EQ(table.size(), 28u);
    std::set<std::pair<M, int>> seen;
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
    struct Case { LcdGeometryEntry entry; int mode; int w, h, rects, lcdAt; };
    const Case cases[] = {
        {normal, 0, 160, 100, 0, 0}, {normal, 1, 162, 102, 1, 1}, {normal, 2, 164, 104, 1, 2},
        {large, 0, 320, 200, 0, 0},  {large, 1, 324, 204, 2, 2},  {large, 2, 328, 208, 2, 4},
    };
    for (const auto& c : cases) {
        const auto layout = LayoutGrab(c.entry, c.mode);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->bitmapWidth, c.w);
        EXPECT_EQ(layout->bitmapHeight, c.h);
        EXPECT_EQ(layout->rectangleCount, c.rects);
        EXPECT_EQ(layout->lcd, (Rect{c.lcdAt, c.lcdAt, c.lcdAt + c.entry.lcdWidth, c.lcdAt + c.entry.lcdHeight}));
    }
    EXPECT_EQ(LayoutGrab(large, 2)->rectangles[1], (Rect{1, 1, 327, 207}));
    EXPECT_FALSE(LayoutGrab(normal, 3));
    EXPECT_FALSE(LayoutGrab(normal, -1));
}
