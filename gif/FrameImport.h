#pragma once
#include "gfx/Bitmap.h"

namespace gif {

class TGIFSubImage;

// Fills the frame from the bitmap: size, colour table and pixel indices.
// A bitmap of another format than 1, 4 or 8 bits may be converted to 24 bits in place.
void ImportBitmap(TGIFSubImage& frame, gfx::Bitmap& source);

}  // namespace gif
