#include "gif/CodeSize.h"

#include <algorithm>
#include <array>

#include "gif/ColorMap.h"
#include "gif/GIFImage.h"

namespace gif {

int CodeBitsFor(std::span<const std::uint8_t> pixels, int tableBits) {
    if (pixels.empty()) return tableBits;
    return std::min(tableBits, IndexBits(int(*std::ranges::max_element(pixels)) + 1));
}

void NarrowTransparentIndex(TGIFSubImage& frame) {
    TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    if (frame.IsEmpty() || !frame.Transparent() || !control) return;
    const int transparent = frame.TransparentIndex();
    std::array<bool, 256> used{};
    for (std::uint8_t p : frame.Data()) used[p] = true;
    used[std::size_t(transparent)] = false;

    int free = 0;
    while (free < transparent && used[std::size_t(free)]) ++free;
    int highestShown = -1;
    for (int i = 255; i >= 0 && highestShown < 0; --i)
        if (used[std::size_t(i)]) highestShown = i;
    if (free >= transparent || IndexBits(std::max(free, highestShown) + 1) >= IndexBits(transparent + 1)) return;

    const auto from = std::uint8_t(transparent), to = std::uint8_t(free);
    for (std::uint8_t& p : frame.Data()) p = p == from ? to : p;
    control->SetTransparentIndex(free);
    frame.DropBitmap();
}

}  // namespace gif
