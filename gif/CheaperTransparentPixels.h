#pragma once

namespace gif {

class TGIFImage;

// A transparent pixel over a colour the frame's table also holds can be written as
// either; picks, pixel by pixel, what the coder stores more cheaply. Follows the screen
// frame by frame (disposal included) to know the colour under every pixel.
void ChooseCheaperTransparentPixels(TGIFImage& image);

}  // namespace gif
