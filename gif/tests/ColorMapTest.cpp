/*
 * Exercises the colour table of a GIF image and of its frames: growth, lookup, loading, writing,
 * pixel remapping and sharing. The fixture gives each test a fresh image, works on that image's
 * global table and records the warnings the image raises. Tests that need a second table create
 * frames and use their local tables. Errors are checked by message as well as by type, and after a
 * failed call the tests also check that the entries are still there. The sorted flag runs through
 * several tests, because it changes which duplicate a search returns and is dropped by edits and
 * loads.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "gif/GIFImage.h"
#include "gif/tests/Warnings.h"

using namespace gif;
using gfx::MakeColor;

namespace {

// The table is a reference into the image, so the image has to be declared before it: members are
// initialised in declaration order. Warnings are attached in SetUp, before a test body can trigger
// one.
struct ColorMapTest : ::testing::Test {
    TGIFImage image;
    TGIFColorMap& table = image.GlobalColorMap();
    test::WarningLog warnings;
    void SetUp() override { warnings.Attach(image); }
};

}  // namespace

TEST(IndexBits, IsTheSmallestPowerOfTwoHoldingTheCount) {
    struct Case { int count, bits; };
    // Each step up comes one past a power of two: 16 colours fit in 4 bits, 17 need 5. A single
    // colour still takes 1 bit, although 2 to the power 0 would hold it; an empty table takes 0.
    for (auto c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 3}, Case{16, 4},
                   Case{17, 5}, Case{128, 7}, Case{129, 8}, Case{256, 8}})
        EXPECT_EQ(IndexBits(c.count), c.bits) << c.count;
}

TEST_F(ColorMapTest, GrowsInStepsOfSixteenThenThirtyTwoUpTo256) {
    struct Case { int request, capacity; };
    // Beyond 16 the capacity is a multiple of 32: 200 becomes 7 x 32 = 224, and 250 becomes 256.
    for (auto c : {Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{200, 224}, Case{250, 256}, Case{256, 256}}) {
        table.Clear();
        table.EnsureCapacity(c.request);
        EXPECT_EQ(table.Capacity(), c.capacity) << c.request;
    }
    // The last case left a capacity of 256, so reaching exactly 64 below also shows that Clear
    // gives the capacity up. 40 goes to 64 and not to 48, because the steps of 16 end at the first
    // one.
    table.Clear();
    table.EnsureCapacity(40);
    table.EnsureCapacity(10);  // never shrinks
    EXPECT_EQ(table.Capacity(), 64);
}

TEST_F(ColorMapTest, HoldsAtMost256Colours) {
    // Fills indices 0 to 254, so the next append takes the last free index, 255.
    for (int i = 0; i < 255; ++i) table.AppendColor(MakeColor(std::uint8_t(i), 0, 0));
    EXPECT_EQ(table.AppendColor(MakeColor(1, 2, 3)), 255);
    EXPECT_EQ(table.Capacity(), 256);
    try {
        table.AppendColor(MakeColor(4, 5, 6));
        // FAIL returns from the test and throws nothing, so the handler below sees just the
        // exception of AppendColor.
        FAIL() << "expected an overflow";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color table overflow");
    }
    // The refused colour must leave no trace: the count stays at 256 and the last entry keeps its
    // value.
    EXPECT_EQ(table.Count(), 256);
    EXPECT_EQ(table.ColorAt(255), MakeColor(1, 2, 3));
}

TEST_F(ColorMapTest, FindColorSearchesByTheSortedFlag) {
    // The same colour sits at 3 and 7, so the index returned tells which way the search ran: the
    // last match while the flag is off, the first once it is on. Setting the flag moves no
    // entries.
    for (int i = 0; i < 8; ++i) table.AppendColor(i == 3 || i == 7 ? MakeColor(9, 9, 9) : MakeColor(std::uint8_t(i), 0, 0));
    EXPECT_EQ(table.FindColor(MakeColor(9, 9, 9)), 7);
    table.SetSorted(true);
    EXPECT_EQ(table.FindColor(MakeColor(9, 9, 9)), 3);
    EXPECT_EQ(table.FindColor(MakeColor(9, 9, 8)), -1);
    // The high byte of a colour value is not part of the colour.
    EXPECT_EQ(table.FindColor(0xFF000000 | MakeColor(9, 9, 9)), 3);
}

TEST_F(ColorMapTest, AppendingAndRemovingClearTheSortedFlag) {
    table.AppendColor(MakeColor(1, 1, 1));
    table.AppendColor(MakeColor(2, 2, 2));
    table.SetSorted(true);
    // An existing colour is reported by its index and nothing is stored, so count and flag stay as
    // they were. A new colour goes through a real append, which drops the flag.
    EXPECT_EQ(table.AppendUniqueColor(MakeColor(2, 2, 2)), 1);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_TRUE(table.Sorted()) << "finding a colour changes nothing";
    EXPECT_EQ(table.AppendUniqueColor(MakeColor(3, 3, 3)), 2);
    EXPECT_FALSE(table.Sorted());

    // The append above cleared the flag; it is set again so that the removal has something to
    // clear.
    table.SetSorted(true);
    table.RemoveColor(0);
    EXPECT_FALSE(table.Sorted());
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.ColorAt(0), MakeColor(2, 2, 2));
    EXPECT_EQ(table.ColorAt(1), MakeColor(3, 3, 3));
    // With two entries left, -1 and 2 are the nearest indices on either side of the valid range 0
    // to 1.
    for (int bad : {-1, 2}) {
        try {
            table.RemoveColor(bad);
            FAIL() << bad;
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "Invalid color index");
        }
    }
    EXPECT_EQ(table.Count(), 2);
}

TEST_F(ColorMapTest, ColorAtOutsideTheTableWarnsAndUsesEntryZero) {
    for (gfx::Color c : {MakeColor(10, 0, 0), MakeColor(20, 0, 0), MakeColor(30, 0, 0)}) table.AppendColor(c);
    EXPECT_EQ(table.ColorAt(5), MakeColor(10, 0, 0));
    // Comparing the whole list also proves that the three appends raised no warning and that the
    // bad index raised exactly one.
    EXPECT_EQ(warnings.messages, std::vector<std::string>{"Invalid color index"});

    table.Clear();
    // An empty table has no entry zero to fall back on, so the call throws instead of warning. The
    // inner handler checks the message and rethrows; without the rethrow EXPECT_THROW would see no
    // exception and fail.
    EXPECT_THROW(
        {
            try {
                table.ColorAt(0);
            } catch (const GIFException& e) {
                EXPECT_STREQ(e.what(), "Color table is empty");
                throw;
            }
        },
        GIFException);
}

TEST_F(ColorMapTest, WriteTablePadsWithBlackUpToTheRequestedBits) {
    std::ostringstream empty;
    table.WriteTable(empty, 3);
    EXPECT_TRUE(empty.str().empty());

    for (gfx::Color c : {MakeColor(1, 2, 3), MakeColor(4, 5, 6), MakeColor(7, 8, 9)}) table.AppendColor(c);
    std::ostringstream out;
    // Two bits mean 4 entries of 3 bytes: 9 bytes of colours and 3 zero bytes. The expected string
    // is given its length, 12, because it would otherwise end at the first zero.
    table.WriteTable(out, 2);
    EXPECT_EQ(out.str(), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\0\0\0", 12));
}

TEST_F(ColorMapTest, LoadsFromQuadsTriplesAndPalettes) {
    // A quad is stored blue, green, red and then a byte that is ignored: 10, 20, 30, 0 loads as
    // red 30, green 20, blue 10, and the 99 disappears.
    const std::uint8_t quads[] = {10, 20, 30, 0, 1, 2, 3, 99};
    table.FromRgbQuads(quads, 2);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Entries()[0], (gfx::Rgb{30, 20, 10}));
    EXPECT_EQ(table.Entries()[1], (gfx::Rgb{3, 2, 1}));

    const gfx::Rgb triples[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    table.SetSorted(true);
    table.FromRgbTriples(triples, 2);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_FALSE(table.Sorted()) << "loading starts from a cleared table";
    table.FromRgbTriples(triples, 0);
    EXPECT_EQ(table.Count(), 0);

    table.FromPalette(gfx::Palette{{0, 0, 0}, {255, 255, 255}});
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(*table.ToPalette(), (gfx::Palette{{0, 0, 0}, {255, 255, 255}}));
    table.Clear();
    EXPECT_FALSE(table.ToPalette().has_value());
}

TEST_F(ColorMapTest, AssignCopiesEntriesCapacityAndSortedFlag) {
    TGIFSubImage frame(image);
    // Twenty colours outgrow the first step of 16, so the copied capacity of 32 differs from the
    // count.
    for (int i = 0; i < 20; ++i) table.AppendColor(MakeColor(std::uint8_t(i), 1, 2));
    table.SetSorted(true);
    frame.ColorMap().Assign(table);
    EXPECT_EQ(frame.ColorMap().Count(), 20);
    EXPECT_EQ(frame.ColorMap().Capacity(), 32);
    EXPECT_TRUE(frame.ColorMap().Sorted());
    EXPECT_TRUE(std::equal(table.Entries().begin(), table.Entries().end(), frame.ColorMap().Entries().begin()));
}

TEST_F(ColorMapTest, UsageAndRemappingCoverTheFramesThatUseTheTable) {
    for (gfx::Color c : {MakeColor(0, 0, 0), MakeColor(1, 1, 1), MakeColor(2, 2, 2)}) table.AppendColor(c);
    auto onGlobal = std::make_unique<TGIFSubImage>(image);
    onGlobal->SetFrameBounds(0, 0, 4, 1);
    std::copy_n(std::begin({0, 2, 2, 1}), 4, onGlobal->Data().begin());
    auto withLocal = std::make_unique<TGIFSubImage>(image);
    withLocal->SetFrameBounds(0, 0, 2, 1);
    withLocal->ColorMap().AppendColor(MakeColor(5, 5, 5));
    withLocal->ColorMap().AppendColor(MakeColor(6, 6, 6));
    withLocal->Data()[0] = 1;
    withLocal->Data()[1] = 1;
    // The image takes ownership of both frames, leaving the local pointers null; from here on the
    // frames are reached through the image.
    TGIFSubImage& global = image.Images()[image.AddFrame(std::move(onGlobal))];
    TGIFSubImage& local = image.Images()[image.AddFrame(std::move(withLocal))];
    auto& control = global.AddExtension<TGIFGraphicControlExtension>();
    control.SetTransparent(true);
    control.SetTransparentIndex(2);

    const auto globalUse = table.CountUsage();
    ASSERT_EQ(globalUse.size(), 3u);
    EXPECT_EQ(globalUse[0].count, 1);
    EXPECT_EQ(globalUse[1].count, 1);
    // The global pixels are 0, 2, 2, 1. The other frame's two pixels of value 1 must not be added,
    // or entry 1 would show 3.
    EXPECT_EQ(globalUse[2].count, 2);
    EXPECT_EQ(globalUse[2].index, 2);
    const auto localUse = local.ColorMap().CountUsage();
    EXPECT_EQ(localUse[0].count, 0);
    EXPECT_EQ(localUse[1].count, 2);

    std::array<std::uint8_t, 256> translation{};
    // Swaps 0 and 2, keeps 1 and sends every higher index to 0. The transparent index has to
    // follow its pixels, so it moves from 2 to 0 with them.
    for (int i = 0; i < 256; ++i) translation[std::size_t(i)] = std::uint8_t(2 - std::min(i, 2));
    table.RemapPixels(translation);
    EXPECT_EQ(std::vector<std::uint8_t>(global.Data().begin(), global.Data().end()),
              (std::vector<std::uint8_t>{2, 0, 0, 1}));
    EXPECT_EQ(control.TransparentIndex(), 0);
    EXPECT_EQ(local.Data()[0], 1) << "a frame with its own table is left alone";
}

TEST_F(ColorMapTest, EqualTablesShareTheirEntriesUntilOneChanges) {
    TGIFSubImage first(image), second(image), other(image);
    for (TGIFSubImage* frame : {&first, &second, &other})
        for (gfx::Color c : {MakeColor(1, 2, 3), MakeColor(4, 5, 6)}) frame->ColorMap().AppendColor(c);
    other.ColorMap().AppendColor(MakeColor(7, 8, 9));
    TGIFColorMap& a = first.ColorMap();
    TGIFColorMap& b = second.ColorMap();

    b.ShareIfEqual(other.ColorMap());
    EXPECT_NE(b.Entries().data(), other.ColorMap().Entries().data()) << "different tables stay apart";
    b.ShareIfEqual(a);
    // Equal data pointers mean shared storage. This is an ASSERT because the checks that follow
    // prove nothing unless the tables really share.
    ASSERT_EQ(b.Entries().data(), a.Entries().data());

    // Every change leaves the other table as it was.
    const std::vector<gfx::Rgb> before(a.Entries().begin(), a.Entries().end());
    b.AppendColor(MakeColor(9, 9, 9));
    EXPECT_EQ(std::vector<gfx::Rgb>(a.Entries().begin(), a.Entries().end()), before);
    EXPECT_EQ(b.Count(), 3);
    // Removing the extra colour makes both tables equal again, so they can share once more and the
    // next change can come from the other side.
    b.RemoveColor(2);
    b.ShareIfEqual(a);
    ASSERT_EQ(b.Entries().data(), a.Entries().data());
    a.RemoveColor(0);
    EXPECT_EQ(std::vector<gfx::Rgb>(b.Entries().begin(), b.Entries().end()), before);
    a.FromRgbTriples(before, 2);
    b.ShareIfEqual(a);
    // Index 0 becomes 1 and 1 becomes 0, matching the swapped entries handed over with it; the
    // remaining 254 values are zero.
    const std::uint8_t translation[256] = {1, 0};
    a.Reorder(std::span<const std::uint8_t, 256>(translation), std::vector<gfx::Rgb>{before[1], before[0]}, 2);
    EXPECT_EQ(std::vector<gfx::Rgb>(b.Entries().begin(), b.Entries().end()), before);
    EXPECT_EQ(a.Entries()[0], before[1]);
    b.Clear();
    EXPECT_EQ(a.Count(), 2);
}
