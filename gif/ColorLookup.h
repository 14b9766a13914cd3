#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Palette.h"
#include "gfx/PixelMath.h"

// Colour lookups: map a colour to the index of a palette entry. The ditherers call
// one of them for every pixel, so each concrete lookup has an inline Match that the
// row loops call directly; MatchColor is the same through the virtual interface.
namespace gif {

enum class LookupKind { Fast, GrayScale, Monochrome, Netscape, Other };

class TColorLookup {
public:
    virtual ~TColorLookup() = default;
    TColorLookup(const TColorLookup&) = delete;
    TColorLookup& operator=(const TColorLookup&) = delete;

    int ColorCount() const { return colorCount_; }
    LookupKind Kind() const { return kind_; }

    // Returns the palette index for the colour and sets `out` to that entry's colour.
    virtual std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, gfx::Rgb& out) = 0;

protected:
    TColorLookup(int colorCount, LookupKind kind) : colorCount_(colorCount), kind_(kind) {}

private:
    int colorCount_;
    LookupKind kind_;
};

// Nearest palette entry by the sum of channel distances, searched once per 5-5-5
// colour cell and then read from the cell. The first colour that reaches an empty
// cell decides it for the rest of the conversion, even where another entry would
// be nearer to a later colour of the same cell.
class TFastColorLookup final : public TColorLookup {
public:
    explicit TFastColorLookup(const gfx::Palette& palette);

    static int CellOf(int red, int green, int blue) { return ((blue >> 3) << 10) | ((green >> 3) << 5) | (red >> 3); }

    std::uint8_t Match(std::uint8_t red, std::uint8_t green, std::uint8_t blue, gfx::Rgb& out) {
        std::int16_t& cell = cellCache_[CellOf(red, green, blue)];
        if (cell < 0) cell = Search(red, green, blue);
        out = paletteCopy_[std::size_t(cell)];
        return std::uint8_t(cell);
    }
    std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, gfx::Rgb& out) override {
        return Match(red, green, blue, out);
    }

private:
    std::int16_t Search(int red, int green, int blue) const;

    std::vector<gfx::Rgb> paletteCopy_;
    std::vector<std::int16_t> cellCache_;  // 32768 cells, -1 = not decided yet
};

// 256 greys by luminance.
class TGrayScaleLookup final : public TColorLookup {
public:
    TGrayScaleLookup() : TColorLookup(256, LookupKind::GrayScale) {}

    static std::uint8_t Match(std::uint8_t red, std::uint8_t green, std::uint8_t blue, gfx::Rgb& out) {
        const auto g = std::uint8_t(gfx::GreyOf(red, green, blue));
        out = {g, g, g};
        return g;
    }
    std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, gfx::Rgb& out) override {
        return Match(red, green, blue, out);
    }
};

// Black (0) or white (1) by a luminance threshold half way up.
class TMonochromeLookup final : public TColorLookup {
public:
    TMonochromeLookup() : TColorLookup(2, LookupKind::Monochrome) {}

    static std::uint8_t Match(std::uint8_t red, std::uint8_t green, std::uint8_t blue, gfx::Rgb& out) {
        // Without a branch: under error diffusion the choice is as good as random.
        const int white = gfx::IsWhite(red, green, blue);
        const auto level = std::uint8_t(-white & 255);
        out = {level, level, level};
        return std::uint8_t(white);
    }
    std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, gfx::Rgb& out) override {
        return Match(red, green, blue, out);
    }
};

// The 6 x 6 x 6 web colour cube.
class TNetscapeColorLookup final : public TColorLookup {
public:
    TNetscapeColorLookup() : TColorLookup(216, LookupKind::Netscape) {}

    static std::uint8_t Match(std::uint8_t red, std::uint8_t green, std::uint8_t blue, gfx::Rgb& out) {
        const int r = (red + 3) / 51, g = (green + 3) / 51, b = (blue + 3) / 51;
        out = {std::uint8_t(51 * r), std::uint8_t(51 * g), std::uint8_t(51 * b)};
        return std::uint8_t(36 * r + 6 * g + b);
    }
    std::uint8_t MatchColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, gfx::Rgb& out) override {
        return Match(red, green, blue, out);
    }
};

}  // namespace gif
