/*
 * Checks Bitmap's memory layout, conversions, resizing, drawing, comparison and size limits. Most
 * tests build a tiny bitmap whose expected bytes or colours can be worked out by hand, and several
 * write through Row() or Bits() to reach bits that the pixel methods cannot.
 */
#include <gtest/gtest.h>

#include "gfx/Bitmap.h"

using namespace gfx;

TEST(Bitmap, RowsAreStoredBottomUpAndPaddedToFourBytes) {
    struct Case { PixelFormat format; int width; std::size_t stride; };
    // The widths sit where rounding matters: 33 one-bit pixels need a second 4-byte unit, hence 8,
    // and nine 4-bit pixels take 36 bits, also 8.
    for (auto c : {Case{PixelFormat::Bits1, 1, 4}, Case{PixelFormat::Bits1, 33, 8}, Case{PixelFormat::Bits4, 9, 8},
                   Case{PixelFormat::Bits8, 5, 8}, Case{PixelFormat::Bits24, 1, 4}, Case{PixelFormat::Bits24, 5, 16}}) {
        Bitmap b(c.width, 3, c.format);
        EXPECT_EQ(b.Stride(), c.stride) << BitsPerPixel(c.format) << " bpp, width " << c.width;
        EXPECT_EQ(b.Bits().size(), 3 * c.stride);
        // Row 0 is the top row, stored last.
        EXPECT_EQ(b.Row(0).data(), b.Bits().data() + 2 * c.stride);
        EXPECT_EQ(b.Row(2).data(), b.Bits().data());
    }
}

TEST(Bitmap, TwentyFourBitPixelsAreBlueGreenRed) {
    Bitmap b(2, 1);
    b.SetPixelColor(1, 0, MakeColor(10, 20, 30));
    // Pixel 1 starts at byte 3, after the three bytes of pixel 0.
    EXPECT_EQ(b.Row(0)[3], 30);
    EXPECT_EQ(b.Row(0)[4], 20);
    EXPECT_EQ(b.Row(0)[5], 10);
    EXPECT_EQ(b.PixelColor(1, 0), MakeColor(10, 20, 30));
}

TEST(Bitmap, IndexedFormatsConvertToTwentyFourBitsThroughTheirTable) {
    const std::vector<Rgb> table = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
    for (PixelFormat f : {PixelFormat::Bits1, PixelFormat::Bits4, PixelFormat::Bits8}) {
        // A 1-bit table has room for two entries, so only the first two colours are used there.
        const int colors = f == PixelFormat::Bits1 ? 2 : 4;
        // Eleven pixels end in the middle of a byte at 1 bit (11 bits) and at 4 bits (44 bits),
        // which exercises the partly used last byte.
        Bitmap b(11, 3, f);
        b.SetColorTable({table.begin(), table.begin() + colors});
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x) b.SetPixelIndex(x, y, std::uint8_t((x + y) % colors));
        Bitmap converted = b;
        converted.SetFormat(PixelFormat::Bits24);
        ASSERT_EQ(converted.Format(), PixelFormat::Bits24);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x)
                EXPECT_EQ(converted.PixelColor(x, y), table[(x + y) % colors].ToColor()) << x << "," << y;
    }
}

TEST(Bitmap, IndexOutsideTheTableReadsAsBlack) {
    Bitmap b(1, 1, PixelFormat::Bits8);
    b.SetColorTable({{9, 9, 9}});
    // Index 7 is stored although the table has one entry; the range is only considered when the
    // colour is looked up.
    b.SetPixelIndex(0, 0, 7);
    b.SetFormat(PixelFormat::Bits24);
    EXPECT_EQ(b.PixelColor(0, 0), kBlack);
}

TEST(Bitmap, NarrowingConversionsAreRefused) {
    Bitmap b(2, 2);
    EXPECT_THROW(b.SetFormat(PixelFormat::Bits8), std::logic_error);
    Bitmap i(2, 2, PixelFormat::Bits8);
    EXPECT_THROW(i.SetFormat(PixelFormat::Bits4), std::logic_error);
    // Widening from 1 to 8 bits keeps all indices, so it is allowed.
    EXPECT_NO_THROW(Bitmap(2, 2, PixelFormat::Bits1).SetFormat(PixelFormat::Bits8));
}

TEST(Bitmap, SetSizeKeepsTheOverlapAndClearsNewPixels) {
    Bitmap b(2, 2);
    b.Fill(kWhite);
    b.SetSize(3, 3);
    EXPECT_EQ(b.PixelColor(1, 1), kWhite);
    EXPECT_EQ(b.PixelColor(2, 0), kBlack);
    EXPECT_EQ(b.PixelColor(0, 2), kBlack);

    Bitmap mono(3, 1, PixelFormat::Bits1);
    for (int x = 0; x < 3; ++x) mono.SetPixelIndex(x, 0, 1);
    mono.Row(0)[0] = 0xFF;  // stray bits past the width must not become pixels
    // The copied byte brings the stray bits along, so pixels 3 to 7 read 0 only because SetSize
    // clears them afterwards.
    mono.SetSize(8, 1);
    EXPECT_EQ(mono.PixelIndex(2, 0), 1);
    EXPECT_EQ(mono.PixelIndex(3, 0), 0);
    EXPECT_EQ(mono.PixelIndex(7, 0), 0);
}

TEST(Bitmap, DrawRectangleEdgesInPenAndFillsWithBrush) {
    Bitmap b(5, 4);
    b.DrawRectangle(0, 0, 5, 4, kWhite, kSilver);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // Right and bottom are exclusive, so the last edge column is 4 and the last edge row
            // is 3.
            const bool edge = x == 0 || y == 0 || x == 4 || y == 3;
            EXPECT_EQ(b.PixelColor(x, y), edge ? kWhite : kSilver) << x << "," << y;
        }
}

TEST(Bitmap, CopyRectClipsToBothBitmaps) {
    Bitmap src(3, 3);
    src.Fill(kWhite);
    Bitmap dst(4, 4);
    // Asks for 5 x 5 pixels, but from (1, 1) the source has 2 x 2 left, and so does the
    // destination from (2, 2).
    dst.CopyRect(src, 1, 1, 5, 5, 2, 2);
    EXPECT_EQ(dst.PixelColor(2, 2), kWhite);
    EXPECT_EQ(dst.PixelColor(3, 3), kWhite);
    EXPECT_EQ(dst.PixelColor(1, 1), kBlack);
}

TEST(Bitmap, EqualityIgnoresRowPadding) {
    Bitmap a(1, 1), b(1, 1);
    // One 24-bit pixel fills bytes 0 to 2; byte 3 is padding.
    a.Bits()[3] = 0x55;
    EXPECT_EQ(a, b);
    b.SetPixelColor(0, 0, kWhite);
    EXPECT_NE(a, b);
}

TEST(Bitmap, ImpossibleSizesThrow) {
    EXPECT_THROW(Bitmap(-1, 1), ImageError);
    // Needs about 3 * 2^40 bytes, far over the limit of 2^30, so it throws without allocating.
    EXPECT_THROW(Bitmap(1 << 20, 1 << 20), ImageError);
    // A zero dimension is valid and gives an empty bitmap.
    EXPECT_TRUE(Bitmap(0, 5).Empty());
}
