// Numbers as GIF and BMP files store them: least significant byte first.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx {

// The low `N` bytes of v, least significant first.
template <std::size_t N>
constexpr std::array<std::uint8_t, N> LittleEndian(std::uint32_t v) {
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) bytes[i] = std::uint8_t(v >> (8 * i));
    return bytes;
}

inline void Append16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    const auto bytes = LittleEndian<2>(v);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

inline void Append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const auto bytes = LittleEndian<4>(v);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace gfx
