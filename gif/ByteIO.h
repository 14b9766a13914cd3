#pragma once
#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <vector>

#include "gfx/LittleEndian.h"
#include "gif/GIFException.h"

// Little-endian byte access to streams, as the GIF file layout needs it.
namespace gif::io {

inline void PutByte(std::ostream& s, std::uint8_t b) { s.put(char(b)); }

inline void PutBytes(std::ostream& s, std::span<const std::uint8_t> bytes) {
    s.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void PutWord(std::ostream& s, std::uint16_t w) { PutBytes(s, gfx::LittleEndian<2>(w)); }

inline void PutLong(std::ostream& s, std::uint32_t v) { PutBytes(s, gfx::LittleEndian<4>(v)); }

// Reads exactly count bytes; fewer raise "Premature end of data".
inline std::vector<std::uint8_t> GetBytes(std::istream& s, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    s.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(count));
    if (std::size_t(s.gcount()) != count) throw GIFException(msg::PrematureEnd);
    return bytes;
}

inline std::uint8_t GetByte(std::istream& s) {
    const auto c = s.get();
    if (c == std::istream::traits_type::eof()) throw GIFException(msg::PrematureEnd);
    return std::uint8_t(c);
}

inline std::uint16_t GetWord(std::istream& s) {
    const std::uint8_t low = GetByte(s);
    return std::uint16_t(low | (GetByte(s) << 8));
}

// Data sub-blocks up to the closing zero-length block; one entry per block.
inline std::vector<std::vector<std::uint8_t>> GetSubBlocks(std::istream& s) {
    std::vector<std::vector<std::uint8_t>> blocks;
    while (std::uint8_t size = GetByte(s)) blocks.push_back(GetBytes(s, size));
    return blocks;
}

}  // namespace gif::io
