/*
 * Seeds the cell cache with the palette's own colours and supplies the full scan that Match falls
 * back on for a cell still undecided.
 */
#include "gif/ColorLookup.h"

#include <cstdlib>

namespace gif {

TFastColorLookup::TFastColorLookup(const gfx::Palette& palette)
    : TColorLookup(int(palette.Size()), LookupKind::Fast),
      paletteCopy_(palette.Entries().begin(), palette.Entries().end()),
      cellCache_(32768, -1) {
    // Each entry claims its own cell first; among entries sharing a cell the lowest index wins.
    for (std::size_t i = 0; i < paletteCopy_.size(); ++i) {
        std::int16_t& cell = cellCache_[CellOf(paletteCopy_[i].red, paletteCopy_[i].green, paletteCopy_[i].blue)];
        if (cell < 0) cell = std::int16_t(i);
    }
}

std::int16_t TFastColorLookup::Search(int red, int green, int blue) const {
    int best = 0;
    // Above the largest sum three byte channels can give, 3 * 255 = 765, so entry 0 is taken
    // first.
    int bestDistance = 196608;
    for (std::size_t i = 0; i < paletteCopy_.size(); ++i) {
        const gfx::Rgb& e = paletteCopy_[i];
        const int distance = std::abs(e.red - red) + std::abs(e.green - green) + std::abs(e.blue - blue);
        // Strictly nearer, so of two entries at equal distance the lower index stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return std::int16_t(best);
}

}  // namespace gif
