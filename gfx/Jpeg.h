#pragma once
#include <cstdint>
#include <span>

#include "gfx/Bitmap.h"

namespace gfx {

// Decodes a baseline or progressive JPEG into a 24-bit bitmap.
// Corrupt or truncated data throws ImageError with libjpeg's message.
Bitmap DecodeJpeg(std::span<const std::uint8_t> data);

}  // namespace gfx
