// Fast scans over rows of pixel indices, a word at a time where the row allows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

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

// The first place in [0, n) where two rows differ, or n.
inline std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// One past the last place in [0, n) where two rows differ, or 0.
inline std::size_t EndOfDifferences(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t end = n;
    for (; end >= 8; end -= 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + end - 8, 8);
        std::memcpy(&y, b + end - 8, 8);
        if (x != y) break;
    }
    while (end > 0 && a[end - 1] == b[end - 1]) --end;
    return end;
}

// Whether any of the n bytes equals `value`. Blocks of 64 bytes are compared whole,
// which the compiler does in vector registers; the C library's memchr goes a byte at
// a time under Wine.
inline bool ContainsByte(const std::uint8_t* bytes, std::size_t n, std::uint8_t value) {
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        std::uint8_t found = 0;
        for (std::size_t k = 0; k < 64; ++k) found |= std::uint8_t(bytes[i + k] == value ? 0xFF : 0);
        if (found) return true;
    }
    for (; i < n; ++i)
        if (bytes[i] == value) return true;
    return false;
}

// Whether any pixel of the frame holds `index`.
inline bool UsesIndex(const TGIFSubImage& frame, int index) {
    return index >= 0 && index <= 255 && ContainsByte(frame.Data().data(), frame.DataSize(), std::uint8_t(index));
}

// Whether pixels change value as often as dithering makes them: at one pixel in four
// or more. LCD screens without dithering change at under one in five.
inline bool LooksDithered(std::span<const std::uint8_t> pixels) {
    std::size_t breaks = 0;
    for (std::size_t i = 1; i < pixels.size(); ++i) breaks += pixels[i] != pixels[i - 1];
    return breaks * 4 >= pixels.size();
}

}  // namespace gif
