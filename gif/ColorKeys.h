// Colours compared as numbers, for passes that ask whether two indices show the same colour.
#pragma once
#include <array>
#include <cstdint>

#include "gif/ColorMap.h"

namespace gif {

inline std::uint32_t ColorKey(const gfx::Rgb& c) { return c.ToColor(); }

// What an index shows in a table, as a number that two indices share exactly when they
// show the same colour. Indices beyond the table only equal themselves in the same table.
using ColorKeys = std::array<std::uint32_t, 256>;

inline ColorKeys KeysOf(const TGIFColorMap& table, std::uint32_t tableTag) {
    ColorKeys keys{};
    for (int i = 0; i < 256; ++i)
        keys[std::size_t(i)] = i < table.Count() ? ColorKey(table.Entries()[std::size_t(i)])
                                                 : 0x01000000u | (tableTag << 8) | std::uint32_t(i);
    return keys;
}

}  // namespace gif
