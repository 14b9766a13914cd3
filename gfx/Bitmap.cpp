/*
 * Turns pixel coordinates into bytes of one zero-initialised buffer in two steps: Row() finds the
 * stored row, then ReadIndex and WriteIndex (indexed formats) or a times-three offset (24 bits)
 * find the pixel in it. StrideFor serves both the allocation and the row addressing, so the two
 * agree. SetSize and SetFormat fill a second bitmap and move it into this one last, so a throw on
 * the way leaves the old picture as it was. Spans taken from Row() or Bits() before such a change
 * must not be used after it.
 */
#include "gfx/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace gfx {
namespace {

// Keeps a corrupt header from asking for an absurd buffer.
constexpr std::uint64_t kMaxBytes = std::uint64_t(1) << 30;

// The sign test has to come first: StrideFor casts the width to an unsigned type, where -1 would
// become a huge number. The product is formed in 64 bits and compared before it is narrowed to
// size_t.
std::size_t CheckedBufferSize(int width, int height, PixelFormat format) {
    if (width < 0 || height < 0) throw ImageError("Bitmap size cannot be negative");
    const std::uint64_t bytes = std::uint64_t(Bitmap::StrideFor(width, format)) * std::uint64_t(height);
    if (bytes > kMaxBytes) throw ImageError("Bitmap is too large");
    return static_cast<std::size_t>(bytes);
}

// The leftmost pixel sits in the highest bits of its byte. For x = 10, Bits1 reads byte 1 and
// shifts right by 5; for x = 3, Bits4 reads the low half of byte 1. Callers handle 24-bit rows
// themselves, so 0 is only a fallback.
std::uint8_t ReadIndex(std::span<const std::uint8_t> row, int x, PixelFormat format) {
    switch (format) {
        case PixelFormat::Bits1: return (row[std::size_t(x) >> 3] >> (7 - (x & 7))) & 1;
        case PixelFormat::Bits4: return (x & 1) ? (row[std::size_t(x) >> 1] & 0x0F) : (row[std::size_t(x) >> 1] >> 4);
        case PixelFormat::Bits8: return row[std::size_t(x)];
        case PixelFormat::Bits24: break;
    }
    return 0;
}

// Mirrors ReadIndex and leaves the neighbouring pixels in a shared byte alone. An index too big
// for the format loses its upper bits: 18 written to a 4-bit pixel is stored as 2.
void WriteIndex(std::span<std::uint8_t> row, int x, PixelFormat format, std::uint8_t index) {
    switch (format) {
        case PixelFormat::Bits1: {
            std::uint8_t& b = row[std::size_t(x) >> 3];
            const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
            b = (index & 1) ? (b | bit) : (b & ~bit);
            break;
        }
        case PixelFormat::Bits4: {
            std::uint8_t& b = row[std::size_t(x) >> 1];
            b = (x & 1) ? std::uint8_t((b & 0xF0) | (index & 0x0F)) : std::uint8_t((b & 0x0F) | (index << 4));
            break;
        }
        case PixelFormat::Bits8: row[std::size_t(x)] = index; break;
        case PixelFormat::Bits24: break;
    }
}

}  // namespace

// The size check runs while bits_ is being initialised, so a bad size throws before anything is
// allocated. The vector zero-fills its bytes, which makes 24-bit pixels black and indexed pixels
// index 0.
Bitmap::Bitmap(int width, int height, PixelFormat format)
    : width_(width), height_(height), format_(format), bits_(CheckedBufferSize(width, height, format)) {}

// Rounds the row's bits up to whole 32-bit units. Five 24-bit pixels take 120 bits; (120 + 31) /
// 32 gives 4 units, or 16 bytes.
std::size_t Bitmap::StrideFor(int width, PixelFormat format) {
    const std::size_t bits = std::size_t(width) * std::size_t(BitsPerPixel(format));
    return ((bits + 31) / 32) * 4;
}

// Row 0 is the last one in the buffer: with a height of 3 it starts at 2 * stride. The caller must
// keep y within 0 to height - 1, as it is not checked here.
std::span<std::uint8_t> Bitmap::Row(int y) {
    const std::size_t stride = Stride();
    return {bits_.data() + std::size_t(height_ - 1 - y) * stride, stride};
}

std::span<const std::uint8_t> Bitmap::Row(int y) const {
    const std::size_t stride = Stride();
    return {bits_.data() + std::size_t(height_ - 1 - y) * stride, stride};
}

// A table may be shorter than the limit, which is 16 entries for 4 bits. Pixels whose index lies
// past its end then read as black.
void Bitmap::SetColorTable(std::vector<Rgb> table) {
    if (!IsIndexed(format_)) throw std::logic_error("A 24-bit bitmap has no colour table");
    if (table.size() > (std::size_t(1) << BitsPerPixel(format_)))
        throw std::invalid_argument("Colour table is larger than the pixel format allows");
    colorTable_ = std::move(table);
}

void Bitmap::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    Bitmap resized(width, height, format_);
    resized.colorTable_ = colorTable_;
    const int rows = std::min(height, height_);
    // Whole rows are copied, up to the shorter stride. An 8-bit row shrinking from 5 to 3 pixels
    // goes from 8 to 4 bytes, so 4 are copied and the last lands in padding.
    const std::size_t bytes = std::min(resized.Stride(), Stride());
    for (int y = 0; y < rows; ++y) std::memcpy(resized.Row(y).data(), Row(y).data(), bytes);
    // Bits past the old width inside a shared byte belong to pixels that are new.
    if (width > width_ && IsIndexed(format_))
        for (int y = 0; y < rows; ++y)
            for (int x = width_; x < width; ++x) WriteIndex(resized.Row(y), x, format_, 0);
    *this = std::move(resized);
}

void Bitmap::SetFormat(PixelFormat format) {
    if (format == format_) return;
    // Equal formats have already returned, so what passes is a 24-bit target or an indexed one
    // wider than the source.
    if (format != PixelFormat::Bits24 && (format_ == PixelFormat::Bits24 || BitsPerPixel(format) < BitsPerPixel(format_)))
        throw std::logic_error("Converting to a narrower pixel format would lose colours");
    Bitmap converted(width_, height_, format);
    if (format == PixelFormat::Bits24) {
        for (int y = 0; y < height_; ++y) {
            auto src = Row(y);
            auto dst = converted.Row(y);
            for (int x = 0; x < width_; ++x) {
                const std::uint8_t index = ReadIndex(src, x, format_);
                // An index without a table entry turns black here, just as PixelColor reports it,
                // so conversion does not change the visible colour.
                const Rgb c = index < colorTable_.size() ? colorTable_[index] : Rgb{};
                dst[3 * x] = c.blue;
                dst[3 * x + 1] = c.green;
                dst[3 * x + 2] = c.red;
            }
        }
    } else {
        // Indices keep their values in the wider format, so the same table still applies, and it
        // fits because the wider format allows more entries.
        converted.colorTable_ = colorTable_;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) WriteIndex(converted.Row(y), x, format, ReadIndex(Row(y), x, format_));
    }
    *this = std::move(converted);
}

// Guards the four single-pixel accessors; it must run before Row(), which does no checking of its
// own.
void Bitmap::CheckInside(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("Pixel outside the bitmap");
}

Color Bitmap::PixelColor(int x, int y) const {
    CheckInside(x, y);
    auto row = Row(y);
    // The bytes are stored blue first, so red is at offset 2 and the order is reversed for
    // MakeColor.
    if (format_ == PixelFormat::Bits24) return MakeColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    const std::uint8_t index = ReadIndex(row, x, format_);
    return index < colorTable_.size() ? colorTable_[index].ToColor() : kBlack;
}

void Bitmap::SetPixelColor(int x, int y, Color c) {
    CheckInside(x, y);
    if (format_ != PixelFormat::Bits24) throw std::logic_error("SetPixelColor needs a 24-bit bitmap");
    auto row = Row(y);
    row[3 * x] = BlueOf(c);
    row[3 * x + 1] = GreenOf(c);
    row[3 * x + 2] = RedOf(c);
}

std::uint8_t Bitmap::PixelIndex(int x, int y) const {
    CheckInside(x, y);
    if (format_ == PixelFormat::Bits24) throw std::logic_error("A 24-bit bitmap has no pixel indices");
    return ReadIndex(Row(y), x, format_);
}

void Bitmap::SetPixelIndex(int x, int y, std::uint8_t index) {
    CheckInside(x, y);
    if (format_ == PixelFormat::Bits24) throw std::logic_error("A 24-bit bitmap has no pixel indices");
    WriteIndex(Row(y), x, format_, index);
}

// Clips to the bitmap first; a rectangle that ends up empty or inverted runs no loop. It writes
// three bytes per pixel without looking at the format, so callers must have checked for 24 bits.
void Bitmap::FillRect(int left, int top, int right, int bottom, Color c) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    for (int y = top; y < bottom; ++y) {
        auto row = Row(y);
        for (int x = left; x < right; ++x) {
            row[3 * x] = BlueOf(c);
            row[3 * x + 1] = GreenOf(c);
            row[3 * x + 2] = RedOf(c);
        }
    }
}

void Bitmap::Fill(Color c) {
    if (format_ != PixelFormat::Bits24) throw std::logic_error("Fill needs a 24-bit bitmap");
    FillRect(0, 0, width_, height_, c);
}

void Bitmap::DrawRectangle(int left, int top, int right, int bottom, Color pen, Color brush) {
    if (format_ != PixelFormat::Bits24) throw std::logic_error("DrawRectangle needs a 24-bit bitmap");
    if (right <= left || bottom <= top) return;
    // Paints everything in the pen colour, then covers the inside with the brush. A 5 x 4
    // rectangle at the origin gets a brush area of columns 1 to 3 and rows 1 to 2; one that is
    // only 1 or 2 pixels wide or high stays all pen.
    FillRect(left, top, right, bottom, pen);
    FillRect(left + 1, top + 1, right - 1, bottom - 1, brush);
}

void Bitmap::CopyRect(const Bitmap& source, int sourceX, int sourceY, int width, int height, int destX,
                      int destY) {
    if (format_ != PixelFormat::Bits24 || source.format_ != PixelFormat::Bits24)
        throw std::logic_error("CopyRect needs 24-bit bitmaps");
    for (int y = 0; y < height; ++y) {
        const int sy = sourceY + y, dy = destY + y;
        // Rows and pixels outside either bitmap are skipped instead of shifting the block, so each
        // remaining source pixel keeps its place relative to the destination.
        if (sy < 0 || sy >= source.height_ || dy < 0 || dy >= height_) continue;
        for (int x = 0; x < width; ++x) {
            const int sx = sourceX + x, dx = destX + x;
            if (sx < 0 || sx >= source.width_ || dx < 0 || dx >= width_) continue;
            std::memcpy(&Row(dy)[3 * std::size_t(dx)], &source.Row(sy)[3 * std::size_t(sx)], 3);
        }
    }
}

bool operator==(const Bitmap& a, const Bitmap& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_ || a.format_ != b.format_ || a.colorTable_ != b.colorTable_)
        return false;
    const std::size_t usedBits = std::size_t(a.width_) * std::size_t(BitsPerPixel(a.format_));
    const std::size_t fullBytes = usedBits / 8;
    const int restBits = int(usedBits % 8);
    for (int y = 0; y < a.height_; ++y) {
        auto ra = a.Row(y), rb = b.Row(y);
        // Rows of a zero-width bitmap have no storage: memcmp must not see their null pointers.
        if (fullBytes && std::memcmp(ra.data(), rb.data(), fullBytes) != 0) return false;
        if (restBits) {
            // Keeps only the leading bits that belong to pixels. A 1-bit row of width 11 has one
            // full byte and 3 bits left, giving the mask 0xE0. Only 1-bit and 4-bit rows can get
            // here.
            const std::uint8_t mask = std::uint8_t(0xFF << (8 - restBits));
            if ((ra[fullBytes] & mask) != (rb[fullBytes] & mask)) return false;
        }
    }
    return true;
}

}  // namespace gfx
