#pragma once
#include <vector>

#include "gfx/Bitmap.h"
#include "testsupport/GiflibDecoder.h"

// A deliberately plain compositor for files decoded by giflib, written apart from the
// program's renderer so that each checks the other.
namespace gif::test {

// One picture of an animation: the colour of every screen pixel, rows from the top.
struct Shown {
    std::vector<gfx::Rgb> pixels;
    int delay = 0;  // hundredths
};

std::vector<Shown> Composite(const DecodedGif& gif, gfx::Rgb backdrop);

// The pixels of a 24-bit bitmap in the same form.
std::vector<gfx::Rgb> PixelsOf(const gfx::Bitmap& bitmap);

// What a viewer sees over time: consecutive equal pictures merged, their delays added.
std::vector<Shown> Timeline(std::vector<Shown> pictures);

}  // namespace gif::test
