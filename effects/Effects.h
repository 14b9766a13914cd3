#pragma once
#include <cstdint>

#include "gfx/Bitmap.h"

// Tone, noise and inversion adjustments of a grabbed 24-bit picture. Every channel
// byte is changed on its own, with integer arithmetic truncating towards zero and
// the result clamped to 0..255. Rows are reached through the bitmap's row access
// and the row padding is never touched.
namespace effects {

// Pushes channels away from mid-grey 127 (amount > 0) or towards it (amount < 0).
void ContrastEffect(gfx::Bitmap& bitmap, int amount);
// Moves channels towards white (amount > 0) or away from it.
void LightnessEffect(gfx::Bitmap& bitmap, int amount);
// Moves channels towards black (amount > 0) or away from it. Sets 24 bits first.
void DarknessEffect(gfx::Bitmap& bitmap, int amount);
// Adds an offset of RandomBelow(amount) - amount / 2 to every channel, drawn
// blue, green, red for each pixel.
void NoiseEffect(gfx::Bitmap& bitmap, std::uint32_t amount);
// Replaces every channel v by 255 - v. Sets 24 bits first.
void InvertEffect(gfx::Bitmap& bitmap);

// The channel maps of the three tone effects, for one amount each.
std::uint8_t ContrastOf(int v, int amount);
std::uint8_t LightnessOf(int v, int amount);
std::uint8_t DarknessOf(int v, int amount);

// Contrast, lightness and darkness in that order in one pass; an amount of 0 is
// skipped, as the capture run skips it. Gives exactly the pixels of the three
// effects applied one after the other.
void ToneEffects(gfx::Bitmap& bitmap, int contrast, int lightness, int darkness);

}  // namespace effects
