/*
 * Turns files and pictures into plain bytes, frames and pixels that tests can compare directly.
 * GIF files are read whole and decoded by the test decoder, while palette reduction and framing
 * run through the program's own image and layout code. The helpers share no state, so they can be
 * called in any order.
 */
#include "tests/windows/GifCheck.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "gif/GIFImage.h"

namespace wintest {

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Throws so that a missing file is not mistaken for an empty one, which comes back as an empty
    // string.
    if (!file) throw std::runtime_error("cannot read a file the test expected");
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<gif::test::Shown> ComposeGifFile(const std::filesystem::path& path) {
    return gif::test::Composite(gif::test::DecodeWithGiflib(ReadWholeFile(path)), gfx::Rgb{0, 0, 0});
}

std::vector<gfx::Rgb> ReducedPixels(gfx::Bitmap picture, gif::ReductionMethod reduction, gif::DitherKind dithering,
                                    int paletteBits) {
    gif::TGIFImage image;
    image.Reduction = reduction;
    image.Dithering = dithering;
    image.PaletteBits = paletteBits;
    image.Assign(picture);
    const gif::TGIFSubImage& frame = image.Images()[0];
    const auto table = frame.ActiveTable().Entries();
    std::vector<gfx::Rgb> pixels;
    pixels.reserve(frame.DataSize());
    // Looking up the colours makes the result independent of the palette's order.
    for (std::uint8_t index : frame.Data()) pixels.push_back(table[index]);
    return pixels;
}

gfx::Bitmap Framed(const gfx::Bitmap& lcd, const core::LcdGeometryEntry& entry, int borderMode, gfx::Color inner,
                   gfx::Color outer) {
    const core::GrabLayout layout = core::LayoutGrab(entry, borderMode);
    gfx::Bitmap framed(layout.bitmapWidth, layout.bitmapHeight);
    for (int i = 0; i < layout.rectangleCount; ++i) {
        const core::Rect& r = layout.rectangles[i];
        framed.DrawRectangle(r.left, r.top, r.right, r.bottom, outer, inner);
    }
    // Copied last, so that the rectangles cannot paint over the picture.
    framed.CopyRect(lcd, 0, 0, lcd.Width(), lcd.Height(), layout.lcd.left, layout.lcd.top);
    return framed;
}

}  // namespace wintest
