/*
 * Converts between Bitmap and the bytes of a BMP file. Saving appends file header, info header,
 * colour table and pixel buffer in that order, and the buffer goes out unchanged because Bitmap
 * already stores padded, bottom-up rows. Loading goes through Reader, which checks each access
 * against the data's length, validates the header fields, and only then builds the bitmap and
 * copies it row by row.
 */
#include "gfx/Bmp.h"

#include <cstring>

#include "gfx/LittleEndian.h"

namespace gfx {
namespace {

constexpr std::size_t kFileHeaderSize = kBmpFileHeaderSize;
constexpr std::size_t kInfoHeaderSize = kBmpInfoHeaderSize;
constexpr std::uint32_t kBiRgb = 0;

// Reads little-endian numbers at absolute offsets. It only views the data, so the caller's buffer
// must outlive it and the spans it returns.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
    std::uint32_t U16(std::size_t at) const { Need(at, 2); return data_[at] | (data_[at + 1] << 8); }
    std::uint32_t U32(std::size_t at) const {
        Need(at, 4);
        // The bytes are widened to unsigned first; as a promoted int, a top byte of 0x80 or more
        // would be shifted into the sign bit.
        return std::uint32_t(data_[at]) | (std::uint32_t(data_[at + 1]) << 8) | (std::uint32_t(data_[at + 2]) << 16) |
               (std::uint32_t(data_[at + 3]) << 24);
    }
    std::span<const std::uint8_t> Bytes(std::size_t at, std::size_t count) const {
        Need(at, count);
        return data_.subspan(at, count);
    }

private:
    void Need(std::size_t at, std::size_t count) const {
        // Compares count with what is left after `at`, since at + count could wrap around and
        // pass. The first test keeps the subtraction from going below zero.
        if (at > data_.size() || count > data_.size() - at) throw ImageError("BMP data is truncated");
    }
    std::span<const std::uint8_t> data_;
};

}  // namespace

void AppendBmpFileHeader(std::vector<std::uint8_t>& out, std::size_t fileSize, std::size_t bitsOffset) {
    out.push_back('B');
    out.push_back('M');
    Append32(out, std::uint32_t(fileSize));
    Append32(out, 0);
    Append32(out, std::uint32_t(bitsOffset));
}

// The order and widths of these fields are the file format: nine 4-byte and two 2-byte values make
// the 40 bytes that kInfoHeaderSize announces.
void AppendBmpInfoHeader(std::vector<std::uint8_t>& out, const BmpInfo& info) {
    Append32(out, kInfoHeaderSize);
    Append32(out, std::uint32_t(info.width));
    Append32(out, std::uint32_t(info.height));
    // The number of colour planes, which is 1 in every BMP.
    Append16(out, 1);
    Append16(out, std::uint16_t(info.bitsPerPixel));
    Append32(out, kBiRgb);
    Append32(out, info.imageSize);
    Append32(out, 0);
    Append32(out, 0);
    Append32(out, info.colorsUsed);
    Append32(out, info.colorsImportant);
}

void AppendBmpColor(std::vector<std::uint8_t>& out, Rgb color) {
    out.insert(out.end(), {color.blue, color.green, color.red, 0});
}

std::vector<std::uint8_t> SaveBmp(const Bitmap& bitmap) {
    const std::size_t tableEntries = bitmap.ColorTable().size();
    // The bits follow the table directly, at 4 bytes an entry: with 256 colours they start at 14 +
    // 40 + 1024 = 1078.
    const std::size_t bitsOffset = kFileHeaderSize + kInfoHeaderSize + 4 * tableEntries;
    const auto bits = bitmap.Bits();
    std::vector<std::uint8_t> out;
    out.reserve(bitsOffset + bits.size());
    AppendBmpFileHeader(out, bitsOffset + bits.size(), bitsOffset);
    AppendBmpInfoHeader(out, {bitmap.Width(), bitmap.Height(), BitsPerPixel(bitmap.Format()),
                              std::uint32_t(bits.size()), std::uint32_t(tableEntries), 0});
    for (const Rgb& c : bitmap.ColorTable()) AppendBmpColor(out, c);
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

Bitmap LoadBmp(std::span<const std::uint8_t> file) {
    const Reader r(file);
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') throw ImageError("Not a BMP file");
    const std::uint32_t bitsOffset = r.U32(10);
    const std::uint32_t headerSize = r.U32(kFileHeaderSize);
    // Longer headers are accepted because they begin with the same 40 bytes; the colour table is
    // then looked for after the stated header size.
    if (headerSize < kInfoHeaderSize) throw ImageError("Unsupported BMP header");
    const std::int32_t width = std::int32_t(r.U32(18));
    const std::int32_t rawHeight = std::int32_t(r.U32(22));
    const std::uint32_t bpp = r.U16(28);
    const std::uint32_t compression = r.U32(30);
    std::uint32_t tableEntries = r.U32(46);
    if (compression != kBiRgb) throw ImageError("Compressed BMP files are not supported");
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (width < 0 || rawHeight == INT32_MIN) throw ImageError("Invalid BMP size");
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;

    PixelFormat format;
    switch (bpp) {
        case 1: format = PixelFormat::Bits1; break;
        case 4: format = PixelFormat::Bits4; break;
        case 8: format = PixelFormat::Bits8; break;
        case 24: case 32: format = PixelFormat::Bits24; break;
        default: throw ImageError("Unsupported BMP pixel format");
    }
    if (IsIndexed(format)) {
        const std::uint32_t maxEntries = 1u << bpp;
        // A count of 0 stands for a full table, such as 256 entries at 8 bits.
        if (tableEntries == 0) tableEntries = maxEntries;
        if (tableEntries > maxEntries) throw ImageError("BMP colour table is too large");
    } else {
        tableEntries = 0;
    }

    // The constructor applies the bitmap size limit before any table or pixel data is read.
    Bitmap bitmap(width, height, format);
    if (tableEntries) {
        auto table = r.Bytes(kFileHeaderSize + headerSize, 4 * std::size_t(tableEntries));
        std::vector<Rgb> colors(tableEntries);
        for (std::size_t i = 0; i < tableEntries; ++i) colors[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i]};
        bitmap.SetColorTable(std::move(colors));
    }

    // Uses the file's bit depth, not the bitmap's: five 32-bit pixels take 20 bytes here but 16 in
    // the 24-bit result.
    const std::size_t sourceStride = ((std::size_t(width) * bpp + 31) / 32) * 4;
    auto bits = r.Bytes(bitsOffset, sourceStride * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // Row() counts from the top, so a bottom-up file of height 3 supplies row 0 from stored
        // row 2.
        const std::size_t storedRow = topDown ? std::size_t(y) : std::size_t(height - 1 - y);
        const std::uint8_t* src = bits.data() + storedRow * sourceStride;
        auto dst = bitmap.Row(y);
        if (bpp == 32) {
            // Keeps blue, green and red and drops the fourth byte of each pixel.
            for (int x = 0; x < width; ++x) std::memcpy(&dst[3 * std::size_t(x)], src + 4 * std::size_t(x), 3);
        } else {
            // At these depths file and bitmap have the same stride, so a row is copied in one
            // piece.
            std::memcpy(dst.data(), src, dst.size());
        }
    }
    return bitmap;
}

}  // namespace gfx
