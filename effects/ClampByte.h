#pragma once
#include <cstdint>

// Limits an intermediate channel value to a byte. Shared by the effects and the ditherers.
constexpr std::uint8_t ClampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : std::uint8_t(v); }
