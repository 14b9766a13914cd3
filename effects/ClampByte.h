#pragma once
#include <algorithm>
#include <cstdint>

// Limits an intermediate channel value to a byte. Shared by the effects and the
// ditherers; written with min and max so that it compiles without branches, as noise
// and diffused errors push values past the limits at random.
constexpr std::uint8_t ClampByte(int v) { return std::uint8_t(std::min(std::max(v, 0), 255)); }
