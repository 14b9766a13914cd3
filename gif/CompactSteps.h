#pragma once

#include "gif/GIFImage.h"

namespace gif {

// A frame that shows nothing hands the time it stays on screen to the frame before it.
// Returns whether all of it went; what would pass the largest delay a file holds stays
// with the frame, which is then kept.
bool HandOnDelay(TGIFImageList& frames, int index);

}  // namespace gif
