// Fast scans over rows of pixel indices, a word at a time where the row allows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gif/GIFImage.h"

namespace gif {

// The first byte other than `value` in [0, n), or n.
inline std::size_t FirstOther(const std::uint8_t* bytes, std::size_t n, std::uint8_t value) {
    const std::uint64_t pattern = 0x0101010101010101ull * value;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word != pattern) break;
    }
    while (i < n && bytes[i] == value) ++i;
    return i;
}

// One past the last byte other than `value` in [0, n), or 0.
inline std::size_t EndOfOthers(const std::uint8_t* bytes, std::size_t n, std::uint8_t value) {
    const std::uint64_t pattern = 0x0101010101010101ull * value;
    std::size_t end = n;
    for (; end >= 8; end -= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + end - 8, 8);
        if (word != pattern) break;
    }
    while (end > 0 && bytes[end - 1] == value) --end;
    return end;
}

// Whether any pixel of the frame holds `index`.
inline bool UsesIndex(const TGIFSubImage& frame, int index) {
    return frame.DataSize() > 0 && std::memchr(frame.Data().data(), index, frame.DataSize()) != nullptr;
}

}  // namespace gif
