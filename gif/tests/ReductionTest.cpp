/*
 * Pins the colour reduction path of a GIF encoder stage by stage, down to exact indices, table
 * entries and header bytes. Pixels are read through a DIB reader as 24-bit rows, a palette is
 * taken from a fixed table or built by an octree, a lookup maps colours to indices, and a DIB
 * writer assembles the 8-bit result; the ConvertToIndexed cases run that chain as a whole. Reader
 * and lookup both have side effects: the reader converts the bitmap it is given, and the fast
 * lookup remembers earlier answers. That is why many cases make fresh objects or copies instead of
 * sharing them.
 */
#include <gtest/gtest.h>

#include "gfx/Bmp.h"
#include "testsupport/TestPictures.h"
#include "gif/ColorLookup.h"
#include "gif/DIB.h"
#include "gif/GIFException.h"
#include "gif/Octree.h"
#include "gif/Palettes.h"
#include "gif/Reduction.h"
#include "testsupport/PlainReduction.h"

using namespace gif;
using gfx::Bitmap;
using gfx::Rgb;

namespace {

// Fills row by row: with width 3, colour number 4 lands at x = 1, y = 1. Pass no more than width *
// height colours, as further ones would fall below the last row.
Bitmap PictureOf(int width, int height, std::initializer_list<gfx::Color> colors) {
    Bitmap b(width, height);
    int i = 0;
    for (gfx::Color c : colors) {
        b.SetPixelColor(i % width, i / width, c);
        ++i;
    }
    return b;
}

// Passes when the action throws a GIFException with exactly this text. Other exception types are
// not caught here, so they leave the helper and fail the calling test.
void ExpectGifError(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "expected \"" << message << "\"";
    } catch (const GIFException& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

}  // namespace

TEST(ColorLookups, MonochromeThresholdsLuminance) {
    TMonochromeLookup lookup;
    struct Case { Rgb in; int index; };
    // Pure red weighs 76 and pure green 149 (see the grey test below), so they fall on either side
    // of the threshold between 127 and 128.
    for (auto c : {Case{{127, 127, 127}, 0}, Case{{128, 128, 128}, 1}, Case{{255, 0, 0}, 0}, Case{{0, 255, 0}, 1},
                   Case{{0, 0, 0}, 0}, Case{{255, 255, 255}, 1}}) {
        Rgb out;
        EXPECT_EQ(lookup.MatchColor(c.in.red, c.in.green, c.in.blue, out), c.index);
        EXPECT_EQ(out, (c.index ? Rgb{255, 255, 255} : Rgb{0, 0, 0}));
    }
    EXPECT_EQ(lookup.ColorCount(), 2);
}

TEST(ColorLookups, GrayScaleByLuminance) {
    TGrayScaleLookup lookup;
    struct Case { Rgb in; int grey; };
    // The three primaries add up to 28 + 76 + 149 = 253 while white must give 255, so channels
    // rounded down one by one and then added would fail here.
    for (auto c : {Case{{255, 255, 255}, 255}, Case{{0, 0, 255}, 28}, Case{{255, 0, 0}, 76}, Case{{0, 255, 0}, 149}}) {
        Rgb out;
        EXPECT_EQ(lookup.MatchColor(c.in.red, c.in.green, c.in.blue, out), c.grey);
        EXPECT_EQ(out, (Rgb{std::uint8_t(c.grey), std::uint8_t(c.grey), std::uint8_t(c.grey)}));
    }
}

TEST(ColorLookups, NetscapeCube) {
    TNetscapeColorLookup lookup;
    Rgb out;
    EXPECT_EQ(lookup.MatchColor(255, 255, 255, out), 215);
    EXPECT_EQ(out, (Rgb{255, 255, 255}));
    // Red takes step 1, green step 0 and blue (100+3)/51 = 2, giving index 38; the colour handed
    // back is the step times 51. White is step 5 in each channel: 36*5 + 6*5 + 5 = 215.
    EXPECT_EQ(lookup.MatchColor(48, 47, 100, out), 36 * 1 + 0 + 2);  // (48+3)/51 = 1, (47+3)/51 = 0
    EXPECT_EQ(out, (Rgb{51, 0, 102}));
}

TEST(ColorLookups, FirstColourInACellDecidesIt) {
    TFastColorLookup lookup(gfx::Palette{{0, 0, 0}, {10, 10, 10}});
    Rgb out;
    // Cells span 8 levels per channel: 0 to 7 belongs to entry 0 and 8 to 15 to entry 1. So 6 goes
    // to black although it is 4 away from 10 and 6 away from 0.
    EXPECT_EQ(lookup.MatchColor(6, 6, 6, out), 0) << "cell of entry 0, though entry 1 is nearer";
    EXPECT_EQ(out, (Rgb{0, 0, 0}));
    EXPECT_EQ(lookup.MatchColor(8, 8, 8, out), 1);
    EXPECT_EQ(out, (Rgb{10, 10, 10}));

    // An empty cell is decided by its first colour for every later colour of the cell.
    TFastColorLookup fresh(gfx::Palette{{0, 0, 0}, {100, 100, 100}});
    // 55 is 45 away from 100 and 55 away from 0, so entry 1 wins and is kept for the cell 48 to
    // 55. The next line gets that stored answer, though 48 by itself is nearer to 0 (48 against
    // 52).
    EXPECT_EQ(fresh.MatchColor(55, 55, 55, out), 1);
    EXPECT_EQ(fresh.MatchColor(48, 48, 48, out), 1) << "same cell as 55, nearer to 0";
    // The reverse order needs a new lookup, because the one above has already settled this cell.
    // Results therefore depend on the order in which pixels are looked up.
    TFastColorLookup other(gfx::Palette{{0, 0, 0}, {100, 100, 100}});
    EXPECT_EQ(other.MatchColor(48, 48, 48, out), 0);
    EXPECT_EQ(other.MatchColor(55, 55, 55, out), 0);
}

TEST(ColorLookups, DistanceTiesPickTheLowerIndex) {
    Rgb out;
    TFastColorLookup redFirst(gfx::Palette{{10, 0, 0}, {0, 10, 0}});
    // Both entries lie at squared distance 25 + 25 = 50, and neither falls in the cell of (5, 5,
    // 0), so the search itself has to break the tie. Swapping the entries shows that position
    // decides, not the channel.
    EXPECT_EQ(redFirst.MatchColor(5, 5, 0, out), 0);
    TFastColorLookup greenFirst(gfx::Palette{{0, 10, 0}, {10, 0, 0}});
    EXPECT_EQ(greenFirst.MatchColor(5, 5, 0, out), 0);
    EXPECT_EQ(out, (Rgb{0, 10, 0}));
    // Entries sharing a cell: the lower index owns it.
    TFastColorLookup shared(gfx::Palette{{1, 1, 1}, {0, 0, 0}});
    // Entry 1 matches exactly and still loses: both entries fall in the first cell, and entry 0
    // claimed it.
    EXPECT_EQ(shared.MatchColor(0, 0, 0, out), 0);
}

TEST(Palettes, FixedTables) {
    EXPECT_EQ(BuildBlackWhitePalette(), (gfx::Palette{{0, 0, 0}, {255, 255, 255}}));
    const gfx::Palette grey = BuildGrayPalette();
    ASSERT_EQ(grey.Size(), 256u);
    EXPECT_EQ(grey[200], (Rgb{200, 200, 200}));
    const gfx::Palette web = BuildWebPalette();
    ASSERT_EQ(web.Size(), 216u);
    // Red is the slowest digit and blue the fastest: steps 1, 2, 3 times 51 give (51, 102, 153).
    // The lookup's index formula must keep to the same order.
    EXPECT_EQ(web[36 * 1 + 6 * 2 + 3], (Rgb{51, 102, 153}));
    EXPECT_EQ(BuildSystemGraysPalette(), (gfx::Palette{{0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}}));
    EXPECT_EQ(SystemColorsPalette().Size(), 20u);
    const gfx::Palette halftone = HalftonePalette();
    ASSERT_EQ(halftone.Size(), 256u);
    EXPECT_EQ(halftone[0], SystemColorsPalette()[0]);
    EXPECT_EQ(halftone[255], SystemColorsPalette()[19]);
}

TEST(Octree, FewColoursComeOutExactlyInChildOrder) {
    Bitmap b = PictureOf(3, 1, {gfx::MakeColor(255, 0, 0), gfx::MakeColor(0, 255, 0), gfx::MakeColor(0, 0, 255)});
    TDIBReader reader(b, gfx::PixelFormat::Bits24);
    const gfx::Palette p = BuildOctreePalette(reader, 8, 8, false);
    // The palette has the size asked for, not the number of leaves found: three colours in a table
    // of eight leave five black entries.
    ASSERT_EQ(p.Size(), 8u);
    // Child index red 4, green 2, blue 1 at the top level.
    EXPECT_EQ(p[0], (Rgb{0, 0, 255}));
    EXPECT_EQ(p[1], (Rgb{0, 255, 0}));
    EXPECT_EQ(p[2], (Rgb{255, 0, 0}));
    for (std::size_t i = 3; i < 8; ++i) EXPECT_EQ(p[i], (Rgb{0, 0, 0})) << "beyond the leaves";
}

TEST(Octree, CollapsesTheNewestInnerNodeOfTheDeepestLevel) {
    TColorQuantizer q(8, 8);
    // The bits of i become the lowest bits of red, green and blue, so the eight colours differ in
    // the last bit alone and are siblings under one deepest node.
    for (int i = 0; i < 8; ++i) q.AddColor(std::uint8_t(i >> 2 & 1), std::uint8_t(i >> 1 & 1), std::uint8_t(i & 1));
    EXPECT_EQ(q.LeafTotal(), 8);
    q.AddColor(2, 0, 0);
    // The ninth colour breaks the limit of 8. Folding the branch that holds just (2, 0, 0) would
    // not lower the count, so the eight siblings have to merge into one leaf: 1 + 1 = 2.
    EXPECT_EQ(q.LeafTotal(), 2);
    const std::vector<Rgb> table = q.FillColorTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], (Rgb{0, 0, 0}));  // sums of 4 over 8 pixels, rounded down
    EXPECT_EQ(table[1], (Rgb{2, 0, 0}));
}

TEST(Octree, AveragesRoundDown) {
    TColorQuantizer q(1, 8);
    q.AddColor(10, 20, 30);
    q.AddColor(11, 21, 32);
    q.AddColor(11, 21, 31);
    EXPECT_EQ(q.LeafTotal(), 1);
    // With a limit of one leaf the three pixels share their sums: 32/3 gives 10, 62/3 gives 20 and
    // 93/3 is exactly 31.
    EXPECT_EQ(q.FillColorTable(), (std::vector<Rgb>{{10, 20, 31}}));
}

// A limit of zero is reported as std::invalid_argument, not as the GIFException used for bitmap
// errors.
TEST(Octree, RejectsAnEmptyLimit) { EXPECT_THROW(TColorQuantizer(0, 8), std::invalid_argument); }

TEST(Octree, MatchesThePlainTreeOnManyPictures) {
    std::vector<Bitmap> pictures;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        pictures.push_back(testpictures::RandomPicture(int(7 * seed), int(5 + seed), seed));
        pictures.push_back(testpictures::FewColorPicture(40, 30, seed, int(3 + 4 * seed)));
        pictures.push_back(testpictures::LcdPicture(int(60 + 40 * seed), int(40 + 20 * seed), seed));
    }
    // Runs that straddle collapses: long stretches of one colour after many new ones.
    Bitmap stripes(300, 4);
    // A step of one column adds 1, 5 and 7 to the three bytes, with carries, so the first 150
    // columns hold 150 different colours. That exceeds the limits up to 16, so leaves are merged
    // before the long run of (9, 9, 9) begins.
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 4; ++y)
            stripes.SetPixelColor(x, y, x < 150 ? gfx::Color(x * 0x010507) : gfx::MakeColor(9, 9, 9));
    pictures.push_back(stripes);
    for (const Bitmap& picture : pictures)
        for (int colors : {1, 2, 8, 16, 256}) {
            // The reader may convert the bitmap it is given, so it gets a copy; the plain tree and
            // the remaining limits then still see the picture as it was made.
            Bitmap copy = picture;
            TDIBReader reader(copy, gfx::PixelFormat::Bits24);
            const gfx::Palette fast = BuildOctreePalette(reader, colors, 8, false);
            const std::vector<Rgb> slow = plain::OctreePalette(picture, colors);
            ASSERT_EQ(std::vector<Rgb>(fast.Entries().begin(), fast.Entries().end()), slow)
                << picture.Width() << "x" << picture.Height() << " with " << colors << " colours";
        }
}

TEST(Octree, SystemColoursFrameTheOctreeColours) {
    Bitmap b = PictureOf(2, 1, {gfx::MakeColor(1, 2, 3), gfx::MakeColor(200, 100, 50)});
    TDIBReader reader(b, gfx::PixelFormat::Bits24);
    const gfx::Palette p = BuildOctreePalette(reader, 256, 8, true);
    ASSERT_EQ(p.Size(), 256u);
    const gfx::Palette system = SystemColorsPalette();
    // The 20 system colours take entries 0 to 9 and 246 to 255, which leaves 236 entries, 10 to
    // 245, for the octree's colours and black filling.
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(p[i], system[i]);
        EXPECT_EQ(p[246 + i], system[10 + i]);
    }
    EXPECT_EQ(p[10], (Rgb{1, 2, 3}));
    EXPECT_EQ(p[11], (Rgb{200, 100, 50}));
    EXPECT_EQ(p[12], (Rgb{0, 0, 0}));
}

TEST(DIBReader, ConvertsTheCallersBitmapInPlace) {
    Bitmap b(3, 2, gfx::PixelFormat::Bits8);
    b.SetColorTable({{1, 2, 3}, {4, 5, 6}});
    b.SetPixelIndex(2, 1, 1);
    TDIBReader reader(b, gfx::PixelFormat::Bits24);
    EXPECT_EQ(b.Format(), gfx::PixelFormat::Bits24);
    // Pixel 2 starts at byte 2 * 3 = 6, and 24-bit rows store blue first.
    EXPECT_EQ(reader.ScanLine(1)[6], 6);  // blue of (4, 5, 6)
    // The reader hands out the bitmap's own row memory, not a copy, so the bitmap has to stay
    // alive and unchanged in format while such a pointer is in use.
    EXPECT_EQ(reader.ScanLine(1), b.Row(1).data());
    ExpectGifError([&] { reader.ScanLine(2); }, "Scan line index out of range");
    ExpectGifError([&] { reader.ScanLine(-1); }, "Scan line index out of range");
}

TEST(DIBWriter, BuildsTheInMemoryBmpLayout) {
    Bitmap target;
    const gfx::Palette palette{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    TDIBWriter writer(target, gfx::PixelFormat::Bits8, 1, 2, &palette);
    writer.ScanLine(0)[0] = 2;  // top row
    writer.ScanLine(1)[0] = 1;
    // Has to be taken before Finish, which gives up the writer's buffer.
    const std::vector<std::uint8_t> file = writer.MemoryFile();
    auto u32 = [&](std::size_t at) {
        // The top byte is widened before its shift, since a byte promoted to int could run into
        // the sign bit at 24 places.
        return std::uint32_t(file[at]) | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t(file[at + 3]) << 24;
    };
    // 14 bytes of file header, 40 of info header plus 256 * 4 of colour table, and two one-pixel
    // rows padded to 4 bytes: 1086 in total. Pixels thus start at 14 + 1064 = 1078.
    ASSERT_EQ(file.size(), 14u + 1064u + 2 * 4u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32(2), file.size());
    EXPECT_EQ(u32(10), 1078u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 1u);
    EXPECT_EQ(u32(22), 2u) << "positive height: bottom-up rows";
    EXPECT_EQ(u32(26), 1u | 8u << 16);  // planes, bits
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), 0u);
    // The two counts differ: the table has 256 entries in use, while the important ones are the 3
    // that the palette supplied.
    EXPECT_EQ(u32(46), 256u);
    EXPECT_EQ(u32(50), 3u);
    EXPECT_EQ(u32(54), 30u | 20u << 8 | 10u << 16) << "blue, green, red, 0";
    EXPECT_EQ(u32(54 + 4 * 3), 0u) << "black after the palette";
    EXPECT_EQ(file[1078], 1) << "bottom row first";
    EXPECT_EQ(file[1082], 2);

    writer.Finish();
    ASSERT_EQ(target.Format(), gfx::PixelFormat::Bits8);
    EXPECT_EQ(target, gfx::LoadBmp(file));
    EXPECT_EQ(target.ColorTable().size(), 256u);
    EXPECT_EQ(target.PixelIndex(0, 0), 2);
    // Finish ends the writer's life: the picture now belongs to the target, and asking for a row
    // fails.
    ExpectGifError([&] { writer.ScanLine(0); }, "Image has no DIB");
}

TEST(DIBWriter, TwentyFourBitHeaderHasNoTable) {
    Bitmap target;
    TDIBWriter writer(target, gfx::PixelFormat::Bits24, 2, 1, nullptr);
    std::uint8_t* row = writer.ScanLine(0);
    // Byte 3 is the blue of the second pixel. The row's 6 bytes are padded to 8, which the file
    // size below counts.
    row[3] = 7;
    const auto file = writer.MemoryFile();
    EXPECT_EQ(writer.Header().size(), 40u);
    EXPECT_EQ(file.size(), 14u + 40u + 8u);
    EXPECT_EQ(file[46] | file[50], 0);
    writer.Finish();
    EXPECT_EQ(target.PixelColor(1, 0), gfx::MakeColor(0, 0, 7));
}

TEST(DIBWriter, Failures) {
    Bitmap target;
    ExpectGifError([&] { TDIBWriter(target, gfx::PixelFormat::Bits4, 2, 2, nullptr); }, "Unsupported PixelFormat");
    ExpectGifError([&] { TDIBWriter(target, gfx::PixelFormat::Bits1, 2, 2, nullptr); }, "Unsupported PixelFormat");
    ExpectGifError([&] { TDIBWriter(target, gfx::PixelFormat::Bits8, 0, 2, nullptr); }, "Invalid image dimensions");
    ExpectGifError([&] { TDIBWriter(target, gfx::PixelFormat::Bits8, 2, 0, nullptr); }, "Invalid image dimensions");
    TDIBWriter writer(target, gfx::PixelFormat::Bits8, 2, 2, nullptr);
    // Keep this ahead of any ScanLine call: a writer that has not yet handed out a row has no
    // pixel buffer to write out.
    ExpectGifError([&] { writer.MemoryFile(); }, "Image has no DIB");
    ExpectGifError([&] { writer.ScanLine(2); }, "Scan line index out of range");
}

TEST(ConvertToIndexed, OnePixelGivesAPaddedIndexedPicture) {
    Bitmap source = PictureOf(1, 1, {gfx::MakeColor(200, 200, 200)});
    const Bitmap result = ConvertToIndexed(source, ReductionMethod::BlackWhite, DitherKind::NearestColor, 8);
    ASSERT_EQ(result.Format(), gfx::PixelFormat::Bits8);
    EXPECT_EQ(result.Stride(), 4u);
    EXPECT_EQ(result.PixelIndex(0, 0), 1);
    ASSERT_EQ(result.ColorTable().size(), 256u);
    EXPECT_EQ(result.ColorTable()[1], (Rgb{255, 255, 255}));
    // The two-colour palette is filled up with black to 256 entries, so indices from 2 on are
    // valid but carry no colour of their own.
    EXPECT_EQ(result.ColorTable()[2], (Rgb{0, 0, 0}));
}

TEST(ConvertToIndexed, EveryMethodAndKindGivesEightBitsWithinThePalette) {
    for (int m = 1; m <= 9; ++m)
        for (int k = 0; k <= 6; ++k) {
            // Made anew for each pair, because a conversion may change its source's format in
            // place.
            Bitmap source = testpictures::LcdPicture(50, 30, 5);
            const gfx::Palette fixed{{0, 0, 0}, {99, 112, 94}, {255, 255, 255}};
            const Bitmap r = ConvertToIndexed(source, ReductionMethod(m), DitherKind(k), 3, &fixed);
            ASSERT_EQ(r.Format(), gfx::PixelFormat::Bits8) << m << "," << k;
            ASSERT_EQ(r.Width(), 50);
            // Palette sizes by method number; 256 stands for the rest. Method 7 gets 8 colours
            // from the 3 bits passed above (2^3), and method 9 gets the three entries of the fixed
            // palette.
            const std::size_t colors = m == 4 ? 2 : m == 6 ? 216 : m == 7 ? 8 : m == 3 ? 4 : m == 1 ? 20 : m == 9 ? 3 : 256;
            for (int y = 0; y < r.Height(); ++y)
                for (int x = 0; x < r.Width(); ++x) ASSERT_LT(r.PixelIndex(x, y), colors) << m << "," << k;
        }
}

TEST(ConvertToIndexed, NoReductionCopiesAtTwentyFourBits) {
    Bitmap source(2, 2, gfx::PixelFormat::Bits4);
    source.SetColorTable({{1, 2, 3}, {4, 5, 6}});
    source.SetPixelIndex(1, 1, 1);
    const Bitmap r = ConvertToIndexed(source, ReductionMethod::NoReduction, DitherKind::BurkesDiffusion, 8);
    // Unlike the reducing methods, which read through the converting reader, this one copies
    // first, so the source keeps its 4-bit format.
    EXPECT_EQ(source.Format(), gfx::PixelFormat::Bits4) << "the source is left as it was";
    ASSERT_EQ(r.Format(), gfx::PixelFormat::Bits24);
    EXPECT_EQ(r.PixelColor(1, 1), gfx::MakeColor(4, 5, 6));
}

TEST(ConvertToIndexed, UnknownValuesGiveAnEmptyResult) {
    Bitmap source = PictureOf(2, 1, {gfx::kWhite, gfx::kBlack});
    source.SetFormat(gfx::PixelFormat::Bits24);
    Bitmap indexed(2, 1, gfx::PixelFormat::Bits8);
    indexed.SetColorTable({{0, 0, 0}, {9, 9, 9}});
    // 10 lies just past the methods 1 to 9 covered above, as 7 does past the dither kinds 0 to 6.
    // Callers must check for an empty bitmap, since no exception is thrown.
    EXPECT_TRUE(ConvertToIndexed(indexed, ReductionMethod(10), DitherKind::NearestColor, 8).Empty());
    // The source changes even when the conversion yields nothing, so a caller who needs the old
    // format must keep a copy.
    EXPECT_EQ(indexed.Format(), gfx::PixelFormat::Bits24) << "the reader converted the source first";
    EXPECT_TRUE(ConvertToIndexed(source, ReductionMethod::BlackWhite, DitherKind(7), 8).Empty());
    EXPECT_TRUE(ConvertToIndexed(source, ReductionMethod::FixedPalette, DitherKind::NearestColor, 8, nullptr).Empty());
}

TEST(ConvertToIndexed, FixedPaletteIsUsedAsGiven) {
    Bitmap source = PictureOf(3, 1, {gfx::MakeColor(250, 0, 0), gfx::MakeColor(0, 0, 250), gfx::MakeColor(0, 250, 0)});
    const gfx::Palette fixed{{0, 255, 0}, {0, 0, 255}, {255, 0, 0}};
    const Bitmap r = ConvertToIndexed(source, ReductionMethod::FixedPalette, DitherKind::NearestColor, 8, &fixed);
    // Pure red at 250 is 5 away from entry 2 and takes its index. The table is deliberately
    // unsorted here, so reordering the given palette would show up in the indices.
    EXPECT_EQ(r.PixelIndex(0, 0), 2);
    EXPECT_EQ(r.PixelIndex(1, 0), 1);
    EXPECT_EQ(r.PixelIndex(2, 0), 0);
    EXPECT_EQ(r.ColorTable()[0], (Rgb{0, 255, 0}));
}
