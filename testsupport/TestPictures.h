#pragma once
// Pictures for tests and benchmarks: random noise and LCD-like screens.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "gfx/Bitmap.h"

namespace testpictures {

inline gfx::Bitmap RandomPicture(int width, int height, std::uint32_t seed) {
    gfx::Bitmap b(width, height);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        auto row = b.Row(y);
        for (int x = 0; x < 3 * width; ++x) row[x] = std::uint8_t(rng());
    }
    return b;
}

// Random pixels drawn from a few colours, in runs: many repeats, few distinct values.
inline gfx::Bitmap FewColorPicture(int width, int height, std::uint32_t seed, int colors = 5) {
    std::mt19937 rng(seed);
    std::vector<gfx::Color> palette;
    for (int i = 0; i < colors; ++i) palette.push_back(rng() & 0xFFFFFF);
    gfx::Bitmap b(width, height);
    gfx::Color c = palette[0];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (rng() % 4 == 0) c = palette[rng() % colors];
            b.SetPixelColor(x, y, c);
        }
    return b;
}

// A calculator screen as the emulator shows it: a two-ring border around a greenish
// LCD with dark text cells, a function graph and a few half-tone pixels, every LCD
// pixel drawn as a scale x scale block.
inline gfx::Bitmap LcdPicture(int width, int height, std::uint32_t seed) {
    std::mt19937 rng(seed);
    gfx::Bitmap b(width, height);
    const gfx::Color outer = gfx::MakeColor(0, 0, 128), inner = gfx::MakeColor(192, 192, 192);
    const gfx::Color background = gfx::MakeColor(148, 166, 140), ink = gfx::MakeColor(33, 41, 33),
                     grey = gfx::MakeColor(99, 112, 94);
    b.Fill(outer);
    if (width <= 4 || height <= 4) return b;
    b.DrawRectangle(2, 2, width - 2, height - 2, inner, background);
    const int scale = width >= 300 ? 2 : 1;
    const int left = 4, top = 4;
    const int lcdWidth = (width - 8) / scale, lcdHeight = (height - 8) / scale;
    auto dot = [&](int lx, int ly, gfx::Color c) {
        if (lx < 0 || ly < 0 || lx >= lcdWidth || ly >= lcdHeight) return;
        b.DrawRectangle(left + lx * scale, top + ly * scale, left + (lx + 1) * scale, top + (ly + 1) * scale, c, c);
    };
    // Text lines of 5 x 7 cells in the upper half.
    for (int ly = 1; ly + 7 < lcdHeight / 2; ly += 8)
        for (int lx = 1; lx + 5 < lcdWidth; lx += 6) {
            if (rng() % 5 == 0) continue;
            for (int cy = 0; cy < 7; ++cy)
                for (int cx = 0; cx < 5; ++cx)
                    if (rng() % 3 == 0) dot(lx + cx, ly + cy, ink);
        }
    // Axes and a curve in the lower half.
    const int axis = lcdHeight * 3 / 4;
    for (int lx = 0; lx < lcdWidth; ++lx) {
        dot(lx, axis, ink);
        const int curve = axis - int((lcdHeight / 5) * std::sin(lx * 0.15));
        dot(lx, curve, ink);
        if (lx % 7 == 0) dot(lx, axis + 2, grey);
    }
    for (int ly = lcdHeight / 2; ly < lcdHeight; ++ly) dot(lcdWidth / 2, ly, ink);
    return b;
}

}  // namespace testpictures
