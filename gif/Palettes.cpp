/*
 * Builds the fixed colour tables and one fitted to a picture, each returned by value. The halftone
 * table and the octree table with system colours share a layout: ten system colours at each end,
 * other colours between. Both cut the system list after its tenth entry, so its order matters to
 * them.
 */
#include "gif/Palettes.h"

#include <algorithm>
#include <vector>

#include "gif/DIB.h"
#include "gif/Octree.h"

namespace gif {

using gfx::Rgb;

gfx::Palette BuildBlackWhitePalette() { return gfx::Palette{{0, 0, 0}, {255, 255, 255}}; }

gfx::Palette BuildGrayPalette() {
    std::vector<Rgb> entries(256);
    for (int i = 0; i < 256; ++i) entries[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    return gfx::Palette(std::move(entries));
}

gfx::Palette BuildSystemGraysPalette() {
    return gfx::Palette{{0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}};
}

gfx::Palette BuildWebPalette() {
    std::vector<Rgb> entries;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                entries.push_back({std::uint8_t(51 * r), std::uint8_t(51 * g), std::uint8_t(51 * b)});
    return gfx::Palette(std::move(entries));
}

gfx::Palette SystemColorsPalette() {
    return gfx::Palette{{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
                        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
                        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
}

gfx::Palette HalftonePalette() {
    const gfx::Palette system = SystemColorsPalette();
    std::vector<Rgb> entries(system.Entries().begin(), system.Entries().begin() + 10);
    const gfx::Palette cube = BuildWebPalette();
    entries.insert(entries.end(), cube.Entries().begin(), cube.Entries().end());
    // Twenty greys strictly between black and white, which the cube already holds. Level i is i *
    // 255 / 21 rounded to nearest: 1 gives 265 / 21 = 12, 20 gives 5110 / 21 = 243. With 10 + 216
    // + 20 + 10 entries the table comes to exactly 256.
    for (int i = 1; i <= 20; ++i) {
        const auto level = std::uint8_t((i * 255 + 10) / 21);
        entries.push_back({level, level, level});
    }
    entries.insert(entries.end(), system.Entries().begin() + 10, system.Entries().end());
    return gfx::Palette(std::move(entries));
}

gfx::Palette BuildOctreePalette(TDIBReader& reader, int colors, int treeDepth, bool withSystemColors) {
    // With system colours, `colors` is ignored: the octree gets the 236 places the 20 reserved
    // ones leave.
    const int octreeColors = withSystemColors ? 236 : colors;
    std::vector<Rgb> entries(std::size_t(withSystemColors ? 256 : colors));  // black until filled
    const std::size_t first = withSystemColors ? 10 : 0;

    TColorQuantizer quantizer(octreeColors, treeDepth);
    quantizer.ScanImage(reader);
    const std::vector<Rgb> table = quantizer.FillColorTable();
    // The cap keeps a longer table from running into the reserved end or past the vector; a
    // shorter one leaves black behind it.
    std::copy_n(table.begin(), std::min<std::size_t>(table.size(), std::size_t(octreeColors)),
                entries.begin() + std::ptrdiff_t(first));

    if (withSystemColors) {
        const gfx::Palette system = SystemColorsPalette();
        std::copy_n(system.Entries().begin(), 10, entries.begin());
        std::copy_n(system.Entries().begin() + 10, 10, entries.begin() + 246);
    }
    return gfx::Palette(std::move(entries));
}

}  // namespace gif
