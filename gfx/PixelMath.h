// Arithmetic on channel values shared by the effects, the colour lookups and the ditherers.
#pragma once
#include <algorithm>
#include <cstdint>

namespace gfx {

// Limits an intermediate channel value to a byte. Written with min and max so that it
// compiles without branches, as noise and diffused errors push values past the limits
// at random.
constexpr std::uint8_t ClampByte(int v) { return std::uint8_t(std::min(std::max(v, 0), 255)); }
// The same for sums past an int (noise amounts near 2^32).
constexpr std::uint8_t ClampByte(std::int64_t v) { return std::uint8_t(std::clamp<std::int64_t>(v, 0, 255)); }

// Luminance weights of red, green and blue in 256ths.
inline constexpr int kRedWeight = 77, kGreenWeight = 150, kBlueWeight = 29;

// Luminance times 256: 0 to 65,280 for channel bytes.
constexpr int WeightedLuminance(int red, int green, int blue) {
    return kRedWeight * red + kGreenWeight * green + kBlueWeight * blue;
}

// The grey level of a colour, 0 to 255.
constexpr int GreyOf(int red, int green, int blue) { return WeightedLuminance(red, green, blue) >> 8; }

// Black and white split half way up the luminance (127 times 256).
inline constexpr int kWhiteThreshold = 32512;

// 1 for a colour that turns white in black and white, 0 for black; without a branch.
constexpr int IsWhite(int red, int green, int blue) { return WeightedLuminance(red, green, blue) > kWhiteThreshold; }

}  // namespace gfx
