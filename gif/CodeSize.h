#pragma once
#include <cstdint>
#include <span>

namespace gif {

class TGIFImage;
class TGIFSubImage;

// The bits a frame's codes start from: enough for the highest index its pixels use
// (at least 1), at most `tableBits`. Codes only have to cover the indices that occur.
int CodeBitsFor(std::span<const std::uint8_t> pixels, int tableBits);

// Gives a frame's transparent pixels the lowest index its other pixels do not use,
// where that lets its codes start narrower; the pixels it shows stay as they are.
void NarrowTransparentIndex(TGIFSubImage& frame);

// Reorders the global table so that the frames that use it start their codes narrower
// in all, counted with the transparent index each would then narrow to: the colours
// more frames show first (among equals, those more pixels show), or the colours that
// complete frames soonest, whichever is narrower, where it is narrower than the table
// as it stands. Entries no frame shows keep their order at the end. Returns whether it did.
bool OrderGlobalTableForNarrowCodes(TGIFImage& image);

}  // namespace gif
