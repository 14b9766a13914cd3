/*
 * Pins down the colour picker from its data up to its keyboard handling: the standard palette, the
 * text form of the custom colours, the mapping between items and pixels, and the way an item is
 * chosen or focused. The palette tests work on plain values, the layout tests on static functions,
 * and the rest drive a fresh ColorPickerModel. Items are compared by kind and index, with indices
 * counted row by row, eight to a row.
 */
#include <gtest/gtest.h>

#include <set>

#include "ui/models/ColorPickerModel.h"

using namespace ui;
using gfx::MakeColor;

TEST(ColorPickerModel, StandardColoursAreDistinctWithBlackFirstAndWhiteLast) {
    std::set<gfx::Color> seen;
    for (const auto& c : kStandardColors) seen.insert(c.color);
    // A set drops duplicates, so its size matches the count only when no two standard colours are
    // equal.
    EXPECT_EQ(seen.size(), kStandardColorCount);
    EXPECT_EQ(kStandardColors.front().color, gfx::kBlack);
    EXPECT_EQ(kStandardColors.back().color, gfx::kWhite);
    EXPECT_EQ(kStandardColors[16].color, MakeColor(255, 0, 0));  // red in the low byte
}

TEST(ColorPickerModel, CustomColoursRoundTripThroughText) {
    CustomColors colors = DefaultCustomColors();
    colors[0] = MakeColor(0x12, 0x34, 0x56);
    colors[15] = gfx::kBlack;
    const std::string text = SerializeCustomColors(colors);
    // Two entries of six upper-case hex digits with their commas make 14 characters; the second is
    // an untouched slot, white by default.
    EXPECT_EQ(text.substr(0, 14), "123456,FFFFFF,");
    // Slot 15 is the last one and has no comma after it.
    EXPECT_EQ(text.substr(text.size() - 7), ",000000");
    EXPECT_EQ(ParseCustomColors(text), colors);
}

TEST(ColorPickerModel, DamagedCustomColourTextKeepsDefaultsWhereUnreadable) {
    // A bad entry still takes up its slot: the empty third one leaves slot 2 white, and green
    // lands in slot 3. Lower-case digits and a trailing blank are accepted, seven digits are not,
    // and slots beyond the end of the text keep their default.
    const CustomColors parsed = ParseCustomColors("ff0000,nonsense,,00ff00 ,1234567");
    EXPECT_EQ(parsed[0], MakeColor(255, 0, 0));
    EXPECT_EQ(parsed[1], gfx::kWhite);
    EXPECT_EQ(parsed[2], gfx::kWhite);
    EXPECT_EQ(parsed[3], MakeColor(0, 255, 0));
    EXPECT_EQ(parsed[4], gfx::kWhite);
    EXPECT_EQ(parsed[15], gfx::kWhite);
    EXPECT_EQ(ParseCustomColors(""), DefaultCustomColors());
}

TEST(ColorPickerModel, HitTestFindsEveryItemAtItsRectangle) {
    std::vector<PickerItem> items{PickerItem::Automatic(), PickerItem::Other()};
    for (std::size_t i = 0; i < kStandardColorCount; ++i) items.push_back(PickerItem::Standard(i));
    for (std::size_t i = 0; i < kCustomColorCount; ++i) items.push_back(PickerItem::Custom(i));
    for (const PickerItem& item : items) {
        const PickerRect r = PickerLayout::ItemRect(item);
        // Right and bottom are exclusive, so the two opposite corners inside the rectangle are its
        // top left and the pixel at right - 1, bottom - 1.
        EXPECT_EQ(PickerLayout::HitTest(r.left, r.top), item);
        EXPECT_EQ(PickerLayout::HitTest(r.right - 1, r.bottom - 1), item);
        EXPECT_LE(r.right, PickerLayout::Width());
        EXPECT_LE(r.bottom, PickerLayout::Height());
    }
}

TEST(ColorPickerModel, HitTestMissesMarginsAndGaps) {
    // The 40 standard colours fill five rows of eight, so this is one pixel into the space below
    // the fifth row.
    const int between = PickerLayout::StandardTop() + 5 * PickerLayout::kCell + 1;  // above the custom rows
    for (auto [x, y] : {std::pair{0, 0}, std::pair{PickerLayout::Width() - 1, 50}, std::pair{20, between},
                        std::pair{20, PickerLayout::Height() - 1}, std::pair{-5, 40}})
        EXPECT_FALSE(PickerLayout::HitTest(x, y)) << x << "," << y;
}

TEST(ColorPickerModel, ChoosingGivesTheColourOrAsksForTheDialog) {
    CustomColors custom = DefaultCustomColors();
    custom[3] = MakeColor(1, 2, 3);
    ColorPickerModel picker(gfx::kBlack, custom);
    EXPECT_EQ(picker.Choose(PickerItem::Automatic())->color, gfx::kBlack);
    EXPECT_EQ(picker.Choose(PickerItem::Standard(39))->color, gfx::kWhite);
    EXPECT_EQ(picker.Choose(PickerItem::Custom(3))->color, MakeColor(1, 2, 3));
    // Other has no colour of its own to return; the caller is told to open the dialog instead.
    EXPECT_EQ(picker.Choose(PickerItem::Other())->kind, PickerChoice::Kind::OpenColorDialog);
    EXPECT_FALSE(picker.Choose({}));
    // Custom slots run from 0 to 15, so 16 is the first index that yields no choice.
    EXPECT_FALSE(picker.Choose(PickerItem::Custom(16)));
}

TEST(ColorPickerModel, OpeningFocusesTheCurrentColour) {
    CustomColors custom = DefaultCustomColors();
    custom[5] = MakeColor(1, 2, 3);
    ColorPickerModel picker(MakeColor(9, 9, 9), custom);
    // White is also the default of the untouched custom slots, so two kinds of item match here.
    picker.Open(gfx::kWhite);
    EXPECT_EQ(picker.Focused(), PickerItem::Standard(39));  // standard before custom
    picker.Open(MakeColor(1, 2, 3));
    EXPECT_EQ(picker.Focused(), PickerItem::Custom(5));
    // This is the automatic colour passed to the constructor. The next colour, 7,7,7, matches no
    // item, so opening must also clear the focus left from this call.
    picker.Open(MakeColor(9, 9, 9));
    EXPECT_EQ(picker.Focused(), PickerItem::Automatic());
    picker.Open(MakeColor(7, 7, 7));
    EXPECT_FALSE(picker.Focused());
}

TEST(ColorPickerModel, ArrowKeysWalkTheGridAndTheButtons) {
    using Move = ColorPickerModel::Move;
    ColorPickerModel picker;
    picker.SetFocused(PickerItem::Standard(10));  // row 1, column 2
    struct Step { Move move; PickerItem expected; };
    // Each step starts where the one before it ended, so the order of the entries matters. The
    // first Down checks that column 2 is remembered while the focus is on Automatic.
    for (auto step : {
             Step{Move::Up, PickerItem::Standard(2)},
             Step{Move::Up, PickerItem::Automatic()},
             Step{Move::Up, PickerItem::Automatic()},     // stays at the top
             Step{Move::Down, PickerItem::Standard(2)},   // back to the column it left
             Step{Move::Left, PickerItem::Standard(1)},
             Step{Move::Left, PickerItem::Standard(0)},
             Step{Move::Left, PickerItem::Automatic()},   // reading order
             Step{Move::Right, PickerItem::Standard(0)},
         }) {
        picker.MoveFocus(step.move);
        EXPECT_EQ(picker.Focused(), step.expected);
    }
    // Index 39 ends the standard colours, and reading order carries on into the custom ones.
    picker.SetFocused(PickerItem::Standard(39));
    picker.MoveFocus(Move::Right);
    EXPECT_EQ(picker.Focused(), PickerItem::Custom(0));
    // Index 36 is row 4, column 4. Going down keeps the column across the two palettes, from
    // Custom(4) to Custom(12), and then reaches Other.
    picker.SetFocused(PickerItem::Standard(36));
    picker.MoveFocus(Move::Down);
    EXPECT_EQ(picker.Focused(), PickerItem::Custom(4));
    picker.MoveFocus(Move::Down);
    picker.MoveFocus(Move::Down);
    EXPECT_EQ(picker.Focused(), PickerItem::Other());
    picker.MoveFocus(Move::Down);
    picker.MoveFocus(Move::Right);
    EXPECT_EQ(picker.Focused(), PickerItem::Other());
    // Up from Other returns to the remembered column 4, in the second custom row: 8 + 4 = 12.
    picker.MoveFocus(Move::Up);
    EXPECT_EQ(picker.Focused(), PickerItem::Custom(12));
    EXPECT_EQ(picker.ChooseFocused()->color, gfx::kWhite);
}

TEST(ColorPickerModel, ButtonArrowIsTheRightmostTwelvePixels) {
    // With a width of 33 the arrow starts at 33 - 12 = 21, so x = 20 is the last pixel of the face
    // and 32 the last of the arrow.
    EXPECT_EQ(HitColorButton(33, 0), ColorButtonPart::Face);
    EXPECT_EQ(HitColorButton(33, 20), ColorButtonPart::Face);
    EXPECT_EQ(HitColorButton(33, 21), ColorButtonPart::Arrow);
    EXPECT_EQ(HitColorButton(33, 32), ColorButtonPart::Arrow);
}
