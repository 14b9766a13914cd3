#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/Bitmap.h"

namespace gfx {

inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::size_t kBmpInfoHeaderSize = 40;

// The 14-byte file header: "BM", the size of the whole file, where the pixel bits start.
void AppendBmpFileHeader(std::vector<std::uint8_t>& out, std::size_t fileSize, std::size_t bitsOffset);

// The fields of an uncompressed 40-byte info header that differ between pictures.
struct BmpInfo {
    int width = 0;
    int height = 0;  // positive: rows are stored bottom-up
    int bitsPerPixel = 0;
    std::uint32_t imageSize = 0;  // may be 0 for uncompressed bits
    std::uint32_t colorsUsed = 0;
    std::uint32_t colorsImportant = 0;
};
void AppendBmpInfoHeader(std::vector<std::uint8_t>& out, const BmpInfo& info);

// One colour table entry: blue, green, red, 0.
void AppendBmpColor(std::vector<std::uint8_t>& out, Rgb color);

// A BMP file in memory: file header, 40-byte info header, colour table, bits.
std::vector<std::uint8_t> SaveBmp(const Bitmap& bitmap);

// Reads uncompressed 1, 4, 8, 24 and 32-bit BMP files (32 bits become 24),
// bottom-up or top-down. Throws ImageError for anything corrupt or unsupported.
Bitmap LoadBmp(std::span<const std::uint8_t> file);

}  // namespace gfx
