#pragma once
#include <cstdint>
#include <span>

namespace gif {

class TGIFSubImage;

// The bits a frame's codes start from: enough for the highest index its pixels use
// (at least 1), at most `tableBits`. Codes only have to cover the indices that occur.
int CodeBitsFor(std::span<const std::uint8_t> pixels, int tableBits);

// Gives a frame's transparent pixels the lowest index its other pixels do not use,
// where that lets its codes start narrower; the pixels it shows stay as they are.
void NarrowTransparentIndex(TGIFSubImage& frame);

}  // namespace gif
