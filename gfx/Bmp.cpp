#include "gfx/Bmp.h"

#include <cstring>

namespace gfx {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
    std::uint32_t U16(std::size_t at) const { Need(at, 2); return data_[at] | (data_[at + 1] << 8); }
    std::uint32_t U32(std::size_t at) const {
        Need(at, 4);
        return std::uint32_t(data_[at]) | (std::uint32_t(data_[at + 1]) << 8) | (std::uint32_t(data_[at + 2]) << 16) |
               (std::uint32_t(data_[at + 3]) << 24);
    }
    std::span<const std::uint8_t> Bytes(std::size_t at, std::size_t count) const {
        Need(at, count);
        return data_.subspan(at, count);
    }

private:
    void Need(std::size_t at, std::size_t count) const {
        if (at > data_.size() || count > data_.size() - at) throw ImageError("BMP data is truncated");
    }
    std::span<const std::uint8_t> data_;
};

}  // namespace

std::vector<std::uint8_t> SaveBmp(const Bitmap& bitmap) {
    const std::size_t tableEntries = bitmap.ColorTable().size();
    const std::size_t bitsOffset = kFileHeaderSize + kInfoHeaderSize + 4 * tableEntries;
    const auto bits = bitmap.Bits();
    std::vector<std::uint8_t> out;
    out.reserve(bitsOffset + bits.size());
    out.push_back('B');
    out.push_back('M');
    Put32(out, std::uint32_t(bitsOffset + bits.size()));
    Put32(out, 0);
    Put32(out, std::uint32_t(bitsOffset));
    Put32(out, kInfoHeaderSize);
    Put32(out, std::uint32_t(bitmap.Width()));
    Put32(out, std::uint32_t(bitmap.Height()));
    Put16(out, 1);
    Put16(out, std::uint16_t(BitsPerPixel(bitmap.Format())));
    Put32(out, kBiRgb);
    Put32(out, std::uint32_t(bits.size()));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, std::uint32_t(tableEntries));
    Put32(out, 0);
    for (const Rgb& c : bitmap.ColorTable()) {
        out.push_back(c.blue);
        out.push_back(c.green);
        out.push_back(c.red);
        out.push_back(0);
    }
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

Bitmap LoadBmp(std::span<const std::uint8_t> file) {
    const Reader r(file);
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') throw ImageError("Not a BMP file");
    const std::uint32_t bitsOffset = r.U32(10);
    const std::uint32_t headerSize = r.U32(kFileHeaderSize);
    if (headerSize < kInfoHeaderSize) throw ImageError("Unsupported BMP header");
    const std::int32_t width = std::int32_t(r.U32(18));
    const std::int32_t rawHeight = std::int32_t(r.U32(22));
    const std::uint32_t bpp = r.U16(28);
    const std::uint32_t compression = r.U32(30);
    std::uint32_t tableEntries = r.U32(46);
    if (compression != kBiRgb) throw ImageError("Compressed BMP files are not supported");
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
        if (tableEntries == 0) tableEntries = maxEntries;
        if (tableEntries > maxEntries) throw ImageError("BMP colour table is too large");
    } else {
        tableEntries = 0;
    }

    Bitmap bitmap(width, height, format);
    if (tableEntries) {
        auto table = r.Bytes(kFileHeaderSize + headerSize, 4 * std::size_t(tableEntries));
        std::vector<Rgb> colors(tableEntries);
        for (std::size_t i = 0; i < tableEntries; ++i) colors[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i]};
        bitmap.SetColorTable(std::move(colors));
    }

    const std::size_t sourceStride = ((std::size_t(width) * bpp + 31) / 32) * 4;
    auto bits = r.Bytes(bitsOffset, sourceStride * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const std::size_t storedRow = topDown ? std::size_t(y) : std::size_t(height - 1 - y);
        const std::uint8_t* src = bits.data() + storedRow * sourceStride;
        auto dst = bitmap.Row(y);
        if (bpp == 32) {
            for (int x = 0; x < width; ++x) std::memcpy(&dst[3 * std::size_t(x)], src + 4 * std::size_t(x), 3);
        } else {
            std::memcpy(dst.data(), src, dst.size());
        }
    }
    return bitmap;
}

}  // namespace gfx
