#pragma once

namespace gif {

class TGIFImage;

// A transparent pixel over a colour the frame's table also holds can be written as
// either; picks, pixel by pixel, what the coder stores more cheaply. Follows the screen
// frame by frame (disposal included) to know the colour under every pixel.
// A long recording is split in two runs of frames, the second chosen on another thread.
void ChooseCheaperTransparentPixels(TGIFImage& image);
// The same with the second run starting at frame `secondRun` (the frame count: one
// run). Choices never change what a frame shows, so the result is the same for every cut.
void ChooseCheaperTransparentPixels(TGIFImage& image, int secondRun);

}  // namespace gif
