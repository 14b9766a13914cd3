#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/Bitmap.h"

namespace gfx {

// A BMP file in memory: file header, 40-byte info header, colour table, bits.
std::vector<std::uint8_t> SaveBmp(const Bitmap& bitmap);

// Reads uncompressed 1, 4, 8, 24 and 32-bit BMP files (32 bits become 24),
// bottom-up or top-down. Throws ImageError for anything corrupt or unsupported.
Bitmap LoadBmp(std::span<const std::uint8_t> file);

}  // namespace gfx
