#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace gif {

class TGIFImage;
class TGIFSubImage;

// A transparent pixel over a colour the frame's table also holds can be written as
// either; picks, pixel by pixel, what the coder stores more cheaply. Follows the screen
// frame by frame (disposal included) to know the colour under every pixel.
// A long recording is split in two runs of frames, the second chosen on another thread.
void ChooseCheaperTransparentPixels(TGIFImage& image);
// The same with the second run starting at frame `secondRun` (the frame count: one
// run). Choices never change what a frame shows, so the result is the same for every cut.
void ChooseCheaperTransparentPixels(TGIFImage& image, int secondRun);

// The choice for one frame, for callers that know what is under it. Keeps its working
// memory from frame to frame.
class TTransparentPixelChooser {
public:
    // A table of codes up to 4095 holds this many strings after the 258 codes of 8-bit
    // pixels, clear and end.
    static constexpr long kCodesThatFitAnyTable = 4095 - 258;

    TTransparentPixelChooser();
    ~TTransparentPixelChooser();
    // `either` holds, for every pixel of the frame, what it may be instead: the colour
    // under a transparent pixel (its index), else the pixel itself. `t` is the frame's
    // transparent index, `bits` the colour bits it is coded with. Returns the most codes
    // any string table it followed took: below kCodesThatFitAnyTable, no table filled up,
    // and the choice is the same for every number of bits the pixels fit in.
    long Choose(TGIFSubImage& frame, std::span<const std::uint8_t> either, int t, int bits);

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

}  // namespace gif
