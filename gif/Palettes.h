#pragma once
#include "gfx/Palette.h"

namespace gif {

class TDIBReader;

gfx::Palette BuildBlackWhitePalette();  // black, white
gfx::Palette BuildGrayPalette();        // entry i = (i, i, i)
gfx::Palette BuildSystemGraysPalette(); // 0, 128, 192, 255
gfx::Palette BuildWebPalette();         // entry 36r + 6g + b = (51r, 51g, 51b)
// The 20 reserved colours of a Windows display: 10 at the start, 10 at the end.
gfx::Palette SystemColorsPalette();
// A 256-entry halftone palette: the 20 reserved colours around a 6 x 6 x 6 cube and 20 greys.
gfx::Palette HalftonePalette();

// `colors` entries from the octree of the picture (entries beyond its leaves black);
// with system colours, 256 entries with the reserved colours at 0..9 and 246..255
// and 236 octree colours in between.
gfx::Palette BuildOctreePalette(TDIBReader& reader, int colors, int treeDepth, bool withSystemColors);

}  // namespace gif
