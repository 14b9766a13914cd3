/*
 * Checks DecodeJpeg against pictures whose colours are known beforehand. EncodeGradient compresses
 * a red and blue gradient in memory, and the tests decode it whole, cut short or with bytes
 * flipped. Corner pixels show whether rows and channels arrive in the right order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include "gfx/Jpeg.h"

using namespace gfx;

namespace {
// Encodes with libjpeg directly, so the decoder is checked against an outside encoder.
std::vector<uint8_t> EncodeGradient(int w, int h, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null buffer makes libjpeg allocate one, which the caller must free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Defaults depend on in_color_space and reset the quality, so this call stands between the
    // two.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(3 * w);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < w; ++x) {
            // Width and height must be at least 2, or the divisor is zero.
            row[3 * x] = uint8_t(x * 255 / (w - 1));  // red rises to the right
            row[3 * x + 1] = 0;
            row[3 * x + 2] = uint8_t(info.next_scanline * 255 / (h - 1));  // blue rises downwards
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    // Finishing flushes the last bytes; buffer and size are final only afterwards.
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    jpeg_destroy_compress(&info);
    return out;
}
}  // namespace

TEST(Jpeg, DecodesToTwentyFourBitsTopRowFirst) {
    const Bitmap b = DecodeJpeg(EncodeGradient(40, 30, 95));
    ASSERT_EQ(b.Width(), 40);
    ASSERT_EQ(b.Height(), 30);
    EXPECT_EQ(b.Format(), PixelFormat::Bits24);
    // JPEG is lossy, so corners get a margin of 20 instead of exact values.
    EXPECT_LT(RedOf(b.PixelColor(0, 0)), 20);
    EXPECT_GT(RedOf(b.PixelColor(39, 0)), 235);
    EXPECT_LT(BlueOf(b.PixelColor(0, 0)), 20);
    EXPECT_GT(BlueOf(b.PixelColor(0, 29)), 235);
}

TEST(Jpeg, CorruptDataThrowsAndNeverCrashes) {
    const auto good = DecodeJpeg(EncodeGradient(16, 16, 80));
    (void)good;
    EXPECT_THROW(DecodeJpeg({}), ImageError);
    EXPECT_THROW(DecodeJpeg(std::vector<uint8_t>(100, 0x42)), ImageError);
    auto file = EncodeGradient(16, 16, 80);
    // Twenty bytes hold just the start marker and the JFIF segment, with no picture size yet.
    EXPECT_THROW(DecodeJpeg(std::span(file).first(20)), ImageError);
    // Damage inside the entropy-coded data: libjpeg may recover or fail, but must not crash.
    for (std::size_t i = file.size() / 2; i < file.size(); i += 7) file[i] ^= 0x5A;
    // Decoding and ImageError both pass; another exception type would fail the test.
    try { DecodeJpeg(file); } catch (const ImageError&) {}
}
