#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "gif/FrameDeltas.h"

namespace gif {

class TGIFImage;
class TGIFSubImage;

// The bits a frame's codes start from: enough for the highest index its pixels use
// (at least 1), at most `tableBits`. Codes only have to cover the indices that occur.
int CodeBitsFor(std::span<const std::uint8_t> pixels, int tableBits);

// Gives a frame's transparent pixels the lowest index its other pixels do not use,
// where that lets its codes start narrower; the pixels it shows stay as they are.
void NarrowTransparentIndex(TGIFSubImage& frame);
// The index NarrowTransparentIndex gives the transparent pixels of a frame whose other
// pixels use the values in `shown` (`transparent` not among them).
int NarrowTransparentIndex(const ByteSet& shown, int transparent);

// What the order of a table decides for one frame that uses it: the values it shows,
// the index of its transparent pixels where any are there (else -1), and its pixels.
struct FrameUse {
    ByteSet shown;
    int transparent = -1;
    std::size_t pixels = 0;
};

// Reorders the global table so that the frames that use it start their codes narrower
// in all, counted with the transparent index each would then narrow to: the colours
// more frames show first (among equals, those more pixels show), or the colours that
// complete frames soonest, whichever is narrower, where it is narrower than the table
// as it stands. Entries no frame shows keep their order at the end. Returns whether it did.
bool OrderGlobalTableForNarrowCodes(TGIFImage& image);
// The same choice for a table of `count` entries of `tableBits` bits, from what the
// frames that use it show (`pixelsShown`: how many pixels show each entry in all):
// each entry's new index, or nothing where the table is best as it stands.
std::optional<Translation> NarrowCodesOrder(std::span<const FrameUse> uses, const ByteCounts& pixelsShown, int count,
                                            int tableBits);

}  // namespace gif
