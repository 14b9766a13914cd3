/*
 * Counts and translates the bytes of successive frames, reusing the last frame's result wherever a
 * block of 32 bytes repeats. The counter corrects the old counts for changed blocks; the remapper
 * copies translated blocks and translates the rest. Both remember the last frame as a span, not a
 * copy, so its buffer must stay alive and must not be the one that holds the next frame.
 */
#include "gif/FrameDeltas.h"

#include <algorithm>
#include <cstring>

namespace gif {
namespace {

constexpr std::size_t kBlock = 32;

// Copied rather than read through a cast pointer, as pixel data need not be aligned to 8 bytes.
std::uint64_t Word(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

// The OR of the four XORs is zero just when all 32 bytes agree, which takes one branch instead of
// four.
bool SameBlock(const std::uint8_t* a, const std::uint8_t* b) {
    return ((Word(a) ^ Word(b)) | (Word(a + 8) ^ Word(b + 8)) | (Word(a + 16) ^ Word(b + 16)) |
            (Word(a + 24) ^ Word(b + 24))) == 0;
}

}  // namespace

void ByteTally::Add(const std::uint8_t* bytes, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++lanes_[0][bytes[i]];
        ++lanes_[1][bytes[i + 1]];
        ++lanes_[2][bytes[i + 2]];
        ++lanes_[3][bytes[i + 3]];
    }
    for (; i < n; ++i) ++lanes_[0][bytes[i]];
}

void ByteTally::MoveInto(ByteCounts& counts, int sign) {
    for (auto& lane : lanes_) {
        // Widened to signed 64 bits before the minus: negating a 32-bit 3 directly would give
        // 4294967293.
        for (std::size_t v = 0; v < 256; ++v) counts[v] += sign < 0 ? -std::int64_t(lane[v]) : std::int64_t(lane[v]);
        lane.fill(0);
    }
}

ByteCounts CountBytes(std::span<const std::uint8_t> pixels) {
    ByteTally tally;
    ByteCounts counts{};
    // Moved on before a 32-bit counter could overflow.
    for (std::size_t i = 0; i < pixels.size(); i += std::size_t(1) << 30) {
        tally.Add(pixels.data() + i, std::min(pixels.size() - i, std::size_t(1) << 30));
        tally.MoveInto(counts);
    }
    return counts;
}

ByteCounts FrameByteCounter::Count(std::span<const std::uint8_t> pixels) {
    ByteCounts counts;
    // With no earlier frame of this size there is nothing to correct, so the frame is counted in
    // full.
    if (previous_.size() != pixels.size() || previous_.empty()) {
        counts = CountBytes(pixels);
    } else {
        counts = previousCounts_;
        const std::uint8_t* now = pixels.data();
        const std::uint8_t* before = previous_.data();
        const std::size_t n = pixels.size();
        std::size_t i = 0;
        for (; i + kBlock <= n; i += kBlock) {
            if (SameBlock(now + i, before + i)) continue;
            for (std::size_t j = i; j < i + kBlock; ++j) {
                // A byte going from 7 to 9 takes one from entry 7 and adds one to entry 9; equal
                // bytes in a changed block cancel out.
                --counts[before[j]];
                ++counts[now[j]];
            }
        }
        for (; i < n; ++i) {
            --counts[before[i]];
            ++counts[now[i]];
        }
    }
    previous_ = pixels;
    previousCounts_ = counts;
    return counts;
}

bool FrameRemapper::FollowsPrevious(std::size_t size, const Translation& translation, const ByteSet& shown) const {
    if (previous_.empty() || previous_.size() != size) return false;
    for (std::size_t v = 0; v < 256; ++v)
        if (shown[v] && translation[v] != previousTranslation_[v]) return false;
    return true;
}

void FrameRemapper::Remap(std::span<std::uint8_t> pixels, const Translation& translation, const ByteSet& shown) {
    std::uint8_t* p = pixels.data();
    const std::size_t n = pixels.size();
    if (!FollowsPrevious(n, translation, shown)) {
        // Kept before the translation overwrites the pixels; the next frame is compared with these
        // untranslated bytes.
        original_.assign(pixels.begin(), pixels.end());
        for (std::size_t i = 0; i < n; ++i) p[i] = translation[p[i]];
    } else {
        // Blocks equal to the frame before hold only values that both frames translate alike.
        std::uint8_t* before = original_.data();
        const std::uint8_t* translatedBefore = previous_.data();
        std::size_t i = 0;
        for (; i + kBlock <= n; i += kBlock) {
            if (SameBlock(p + i, before + i)) {
                std::memcpy(p + i, translatedBefore + i, kBlock);
            } else {
                // The saved original is brought up to date first, because the loop below destroys
                // the untranslated block.
                std::memcpy(before + i, p + i, kBlock);
                for (std::size_t j = i; j < i + kBlock; ++j) p[j] = translation[p[j]];
            }
        }
        for (; i < n; ++i) {
            before[i] = p[i];
            p[i] = translation[p[i]];
        }
    }
    previous_ = pixels;
    previousTranslation_ = translation;
}

}  // namespace gif
