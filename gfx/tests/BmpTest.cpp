/*
 * Checks BMP saving and loading from both ends. Pattern builds bitmaps in memory, which SaveBmp
 * turns into bytes that are either loaded back and compared or inspected directly. A top-down
 * 32-bit file is written by hand, and damaged copies of a good file must end in ImageError.
 */
#include <gtest/gtest.h>

#include "gfx/Bmp.h"

using namespace gfx;

namespace {
Bitmap Pattern(PixelFormat f, int w, int h) {
    Bitmap b(w, h, f);
    if (f == PixelFormat::Bits24) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.SetPixelColor(x, y, MakeColor(uint8_t(x * 7), uint8_t(y * 13), uint8_t(x ^ y)));
    } else {
        const int colors = 1 << BitsPerPixel(f);
        std::vector<Rgb> table;
        for (int i = 0; i < colors; ++i) table.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
        b.SetColorTable(table);
        // The modulo keeps each index inside the table: with 2 colours, x = 1, y = 0 gives 3 % 2 =
        // 1.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.SetPixelIndex(x, y, uint8_t((x * 3 + y) % colors));
    }
    return b;
}
}  // namespace

TEST(Bmp, EveryFormatSurvivesARoundTrip) {
    // These widths need row padding: at 24 bits they take 3, 9 and 51 bytes, stored as 4, 12 and
    // 52.
    for (PixelFormat f : {PixelFormat::Bits1, PixelFormat::Bits4, PixelFormat::Bits8, PixelFormat::Bits24})
        for (int w : {1, 3, 17}) {
            const Bitmap b = Pattern(f, w, 5);
            EXPECT_EQ(LoadBmp(SaveBmp(b)), b) << BitsPerPixel(f) << " bpp, width " << w;
        }
}

TEST(Bmp, HeaderFieldsAreThoseOfAPlainDib) {
    const auto file = SaveBmp(Pattern(PixelFormat::Bits8, 3, 2));
    // Each 3-byte row is padded to 4. Asserted, so that the indexing below stays in bounds.
    ASSERT_EQ(file.size(), 14u + 40 + 256 * 4 + 2 * 4);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[10] | file[11] << 8, 14 + 40 + 1024);  // bits offset
    EXPECT_EQ(file[14], 40);                               // info header size
    EXPECT_EQ(file[28], 8);                                // bits per pixel
}

TEST(Bmp, TopDownAndThirtyTwoBitFilesAreRead) {
    // 2 x 2, 32 bits, top-down: first stored row is the top row.
    std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF, 0xFF,
                                 0xFF, 1, 0, 32, 0, 0, 0, 0, 0};
    // The list holds 34 bytes; zeros fill the header up to the pixel offset, 54.
    file.resize(54, 0);
    const uint8_t pixels[] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    file.insert(file.end(), std::begin(pixels), std::end(pixels));
    const Bitmap b = LoadBmp(file);
    ASSERT_EQ(b.Format(), PixelFormat::Bits24);
    // Pixels are stored blue, green, red, so 1, 2, 3 reads as red 3.
    EXPECT_EQ(b.PixelColor(0, 0), MakeColor(3, 2, 1));
    EXPECT_EQ(b.PixelColor(1, 1), MakeColor(12, 11, 10));
}

TEST(Bmp, CorruptFilesThrowCleanly) {
    const auto good = SaveBmp(Pattern(PixelFormat::Bits8, 4, 4));
    EXPECT_THROW(LoadBmp({}), ImageError);
    EXPECT_THROW(LoadBmp(std::vector<uint8_t>{'X', 'M', 0}), ImageError);
    // The cuts fall in the file header, the info header, the colour table and the last pixel row.
    for (std::size_t cut : {std::size_t(5), std::size_t(30), std::size_t(60), good.size() - 1})
        EXPECT_THROW(LoadBmp(std::span(good).first(cut)), ImageError) << cut;
    auto huge = good;
    huge[18] = 0xFF; huge[19] = 0xFF; huge[20] = 0xFF; huge[21] = 0x7F;  // width 2^31-1
    EXPECT_THROW(LoadBmp(huge), ImageError);
    auto compressed = good;
    compressed[30] = 1;
    EXPECT_THROW(LoadBmp(compressed), ImageError);
}
