#pragma once
// Plain, unoptimised reductions written straight from the rules, one pixel and one
// channel at a time, to hold the fast paths of the module against.
#include <cstdint>
#include <vector>

#include "gfx/Bitmap.h"
#include "gif/GIFTypes.h"

namespace plain {

struct Indexed {
    std::vector<gfx::Rgb> palette;  // the palette (not padded to 256)
    std::vector<std::vector<std::uint8_t>> rows;  // indices, row 0 at the top
};

std::vector<gfx::Rgb> OctreePalette(const gfx::Bitmap& picture, int colors);

// Supports the methods BlackWhite, GrayShades, WebColors, SystemGrays and OctreeColors.
Indexed Convert(const gfx::Bitmap& picture, gif::ReductionMethod method, gif::DitherKind kind, int paletteBits);

}  // namespace plain
