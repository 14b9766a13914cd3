#pragma once
#include <cstdint>

#include "gfx/Bitmap.h"

namespace gif {

class TGIFImage;
class TGIFSubImage;

// Fills the frame from the bitmap: size, colour table and pixel indices. An indexed
// bitmap (1, 4 or 8 bits) is taken as it is; any other is reduced with the image's
// Reduction, Dithering and PaletteBits, which converts it to 24 bits in place. A
// 24-bit picture without reduction keeps its exact colours and fails with "Color
// table overflow" at the 257th. An empty bitmap leaves the frame empty.
void ImportBitmap(TGIFSubImage& frame, gfx::Bitmap& source);

// Appends a grabbed bitmap as an animation frame: the first frame gets a loop-for-ever
// block, every frame a graphic control block with the GIF interval (milliseconds) as
// its delay in hundredths, halves rounded to even. Returns the frame's index.
int AddCapturedFrame(TGIFImage& image, gfx::Bitmap& bitmap, bool transparent, int gifIntervalMs);

// The end of a recording: one global table for all frames, then each frame cut to
// what changed, unchanged pixels transparent, in as few codes as the coder finds.
void CompactRecording(TGIFImage& image);

// The delay in hundredths of a second for an interval in milliseconds.
std::uint16_t DelayHundredths(int intervalMs);

// The palette index of the frame's bottom-left pixel.
int BottomLeftIndex(TGIFSubImage& frame);

}  // namespace gif
