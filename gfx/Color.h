#pragma once
#include <cstdint>

namespace gfx {

// A colour as the platform stores it: red in the low byte, then green, then blue.
using Color = std::uint32_t;

constexpr Color MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Color(red) | (Color(green) << 8) | (Color(blue) << 16);
}
constexpr std::uint8_t RedOf(Color c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t GreenOf(Color c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(Color c) { return std::uint8_t((c >> 16) & 0xFF); }

constexpr Color kBlack = MakeColor(0, 0, 0);
constexpr Color kWhite = MakeColor(255, 255, 255);
constexpr Color kSilver = MakeColor(192, 192, 192);
constexpr Color kGray = MakeColor(128, 128, 128);
constexpr Color kNavy = MakeColor(0, 0, 128);

// One palette or colour-table entry.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    constexpr Color ToColor() const { return MakeColor(red, green, blue); }
    static constexpr Rgb FromColor(Color c) { return {RedOf(c), GreenOf(c), BlueOf(c)}; }
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace gfx
