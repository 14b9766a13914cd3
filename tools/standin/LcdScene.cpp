#include "tools/standin/LcdScene.h"

#include <array>
#include <cmath>

namespace standin {
namespace {

using gfx::MakeColor;

constexpr std::array<gfx::Color, 8> kPatches = {
    MakeColor(0, 0, 0),   MakeColor(255, 255, 255), MakeColor(255, 0, 0),   MakeColor(0, 255, 0),
    MakeColor(0, 0, 255), MakeColor(0, 255, 255),   MakeColor(255, 0, 255), MakeColor(255, 255, 0),
};

// Seven-segment digits: bits a,b,c,d,e,f,g.
constexpr std::array<unsigned, 10> kDigitSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void Dot(gfx::Bitmap& lcd, int x, int y, gfx::Color c) {
    // Clipping here lets the callers draw past the edge of a small LCD.
    if (x >= 0 && y >= 0 && x < lcd.Width() && y < lcd.Height()) lcd.SetPixelColor(x, y, c);
}

void Bar(gfx::Bitmap& lcd, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) Dot(lcd, x + i, y + j, kLcdInk);
}

// A digit of 5 x 9 dots (segments 1 dot thick) with its top-left at (x, y).
void Digit(gfx::Bitmap& lcd, int x, int y, int digit) {
    // digit must be 0 to 9. For 1 the mask is 0x06, which lights only the two bars on the right.
    const unsigned s = kDigitSegments[std::size_t(digit)];
    if (s & 0x01) Bar(lcd, x + 1, y, 3, 1);
    if (s & 0x02) Bar(lcd, x + 4, y + 1, 1, 3);
    if (s & 0x04) Bar(lcd, x + 4, y + 5, 1, 3);
    if (s & 0x08) Bar(lcd, x + 1, y + 8, 3, 1);
    if (s & 0x10) Bar(lcd, x, y + 5, 1, 3);
    if (s & 0x20) Bar(lcd, x, y + 1, 1, 3);
    if (s & 0x40) Bar(lcd, x + 1, y + 4, 3, 1);
}

gfx::Bitmap RenderMoving(int width, int height, int step) {
    gfx::Bitmap lcd(width, height);
    lcd.Fill(kLcdBackground);
    // Frame counter, four digits.
    int value = step % 10000;
    // Digits come off the low end, so they are placed from right to left: step 123 puts 3 at x =
    // 23, 2 at 16, 1 at 9 and 0 at 2.
    for (int i = 3; i >= 0; --i, value /= 10) Digit(lcd, 2 + 7 * i, 2, value % 10);
    // Axes and a sine graph drawn one point per step.
    const int axisY = height / 2 + 6;
    for (int x = 0; x < width; ++x) Dot(lcd, x, axisY, kLcdInk);
    // The graph grows by a point per step and then starts again: at width 96, step 96 shows all 96
    // points and step 97 none.
    const int points = width > 0 ? step % (width + 1) : 0;
    // The smaller room above or below the axis counts, less a margin of 2, and the top 13 rows
    // stay free for the counter. Height 64 puts the axis at 38, leaving 25 above and 26 below, so
    // the amplitude is 23.
    const double amplitude = (height - axisY > axisY - 13 ? axisY - 13 : height - axisY) - 2;
    for (int x = 0; x < points; ++x) {
        const int y = axisY - int(std::lround(amplitude * std::sin(x * 6.283185307179586 / 48.0)));
        Dot(lcd, x, y, kLcdInk);
    }
    // Blinking cursor after the counter.
    if (step % 2 == 0) Bar(lcd, 31, 2, 4, 9);
    return lcd;
}

gfx::Bitmap Enlarge(const gfx::Bitmap& small, int scale, int width, int height) {
    gfx::Bitmap big(width, height);
    // Integer division repeats each dot: at scale 2, x = 6 and x = 7 both read dot 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) big.SetPixelColor(x, y, small.PixelColor(x / scale, y / scale));
    return big;
}

}  // namespace

// Rows are tested before columns, so the corners take the top and bottom colours.
gfx::Color TestCardPixel(int x, int y, int width, int height) {
    // Edge colours that occur nowhere inside the card.
    if (y == 0) return MakeColor(255, 0, 128);
    if (y == height - 1) return MakeColor(128, 0, 255);
    if (x == 0) return MakeColor(0, 128, 255);
    if (x == width - 1) return MakeColor(255, 128, 0);
    if (y < height / 2) {
        // Sixteen grey bars 0, 17, ..., 255, with a one-dot checker of +/-1 so
        // neighbouring pixels differ.
        const int grey = (x * 16 / width) * 17;
        // The white bar is nudged down, since 256 would wrap to 0 in a byte. At width 160, x = 25
        // lies in bar 2, grey 34, or 35 where x + y is odd.
        const int nudge = ((x + y) & 1) ? (grey == 255 ? -1 : 1) : 0;
        return MakeColor(std::uint8_t(grey + nudge), std::uint8_t(grey + nudge), std::uint8_t(grey + nudge));
    }
    return kPatches[std::size_t(x * 8 / width)];
}

gfx::Bitmap RenderLcd(Content content, int width, int height, int scale, int step) {
    // The card ignores scale and step: it has one value per screen pixel in either view.
    if (content == Content::TestCard) {
        gfx::Bitmap card(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) card.SetPixelColor(x, y, TestCardPixel(x, y, width, height));
        return card;
    }
    if (scale <= 1) return RenderMoving(width, height, step);
    return Enlarge(RenderMoving(width / scale, height / scale, step), scale, width, height);
}

}  // namespace standin
