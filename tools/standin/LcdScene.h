#pragma once
// What the LCD stand-in shows, as pure functions, so tests can compute the
// exact pixels they expect to grab.
#include <string_view>

#include "gfx/Bitmap.h"

namespace standin {

enum class Content { TestCard, Moving };

// LCD colours of the moving content, like a reflective calculator display.
inline constexpr gfx::Color kLcdBackground = gfx::MakeColor(0xB4, 0xC4, 0xA8);
inline constexpr gfx::Color kLcdInk = gfx::MakeColor(0x1C, 0x24, 0x2C);

// The LCD picture of the given size; `scale` is 2 for the large view, where
// every LCD dot covers 2 x 2 screen pixels. `step` advances the moving content.
gfx::Bitmap RenderLcd(Content content, int width, int height, int scale, int step);

// Known greys and colours; every border pixel of the card differs from its
// inner neighbour, so a grab shifted by one pixel cannot match.
gfx::Color TestCardPixel(int x, int y, int width, int height);

}  // namespace standin
