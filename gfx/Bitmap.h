#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/Color.h"

namespace gfx {

// Failures of image data: corrupt files, unsupported layouts, impossible sizes.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class PixelFormat : int { Bits1 = 1, Bits4 = 4, Bits8 = 8, Bits24 = 24 };

constexpr int BitsPerPixel(PixelFormat f) { return static_cast<int>(f); }
constexpr bool IsIndexed(PixelFormat f) { return f != PixelFormat::Bits24; }

// A device-independent bitmap: rows stored bottom-up, each padded to a multiple
// of 4 bytes, so the buffer can go to and from the platform as it is. Rows are
// addressed with row 0 at the top. 24-bit pixels are blue, green, red.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, PixelFormat format = PixelFormat::Bits24);

    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelFormat Format() const { return format_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    static std::size_t StrideFor(int width, PixelFormat format);
    std::size_t Stride() const { return StrideFor(width_, format_); }

    std::span<std::uint8_t> Row(int y);
    std::span<const std::uint8_t> Row(int y) const;

    // The whole stored buffer, bottom row first.
    std::span<std::uint8_t> Bits() { return bits_; }
    std::span<const std::uint8_t> Bits() const { return bits_; }

    // Colour table of the indexed formats (at most 2^bits entries; empty for 24 bits).
    const std::vector<Rgb>& ColorTable() const { return colorTable_; }
    void SetColorTable(std::vector<Rgb> table);

    // Resizes keeping the pixels that stay inside; new pixels are 0.
    void SetSize(int width, int height);

    // In-place conversion. Any format converts to 24 bits; an indexed format
    // converts to a wider indexed one. Anything else would lose colours and throws.
    void SetFormat(PixelFormat format);

    // Pixel access for tests and small jobs; hot loops use Row().
    Color PixelColor(int x, int y) const;
    void SetPixelColor(int x, int y, Color c);       // 24 bits only
    std::uint8_t PixelIndex(int x, int y) const;     // indexed only
    void SetPixelIndex(int x, int y, std::uint8_t index);

    void Fill(Color c);
    // Paints the edge pixels of [left,right) x [top,bottom) in the pen colour and the
    // inside in the brush colour, clipped to the bitmap. 24 bits only.
    void DrawRectangle(int left, int top, int right, int bottom, Color pen, Color brush);
    // Copies a width x height block of a 24-bit bitmap to (destX, destY), clipped.
    void CopyRect(const Bitmap& source, int sourceX, int sourceY, int width, int height, int destX,
                  int destY);

    // Same size, format, colour table and pixels (padding ignored).
    friend bool operator==(const Bitmap& a, const Bitmap& b);

private:
    void CheckInside(int x, int y) const;
    void FillRect(int left, int top, int right, int bottom, Color c);

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Bits24;
    std::vector<Rgb> colorTable_;
    std::vector<std::uint8_t> bits_;
};

}  // namespace gfx
