// Per-frame pixel work that takes most of its answer from the frame before: the
// grabs of a recording mostly repeat each other, so only the blocks that changed
// are looked at byte by byte.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

namespace gif {

using ByteCounts = std::array<std::int64_t, 256>;
using Translation = std::array<std::uint8_t, 256>;
// The byte values that occur in a frame.
using ByteSet = std::bitset<256>;

// How often each byte value occurs in a frame's pixels.
ByteCounts CountBytes(std::span<const std::uint8_t> pixels);

// Byte counts gathered in four interleaved tables, so that equal bytes in a row do not
// wait on each other; up to 2^32 - 1 bytes between two MoveInto calls.
class ByteTally {
public:
    void Add(const std::uint8_t* bytes, std::size_t n);
    // Adds the tally to `counts` (takes it off where `sign` is negative) and empties it.
    void MoveInto(ByteCounts& counts, int sign = 1);

private:
    std::array<std::array<std::uint32_t, 256>, 4> lanes_{};
};

// Counts the bytes of frames handed to it one after the other. A frame of the same
// size as the one before is counted from that frame's counts and the differences.
// The frame before must not have changed since it was counted.
class FrameByteCounter {
public:
    ByteCounts Count(std::span<const std::uint8_t> pixels);
    // The next frame is counted in full (the last one was changed after counting).
    void Forget() { previous_ = {}; }

private:
    std::span<const std::uint8_t> previous_;
    ByteCounts previousCounts_{};
};

// Rewrites every pixel p of frames handed to it one after the other to translation[p].
// A block that held the same bytes in the frame before, which was translated the same
// way, is copied from that frame's result. The frame before must not have changed since.
class FrameRemapper {
public:
    // `shown`: the values that occur in the frame (a superset does too).
    void Remap(std::span<std::uint8_t> pixels, const Translation& translation, const ByteSet& shown);

private:
    bool FollowsPrevious(std::size_t size, const Translation& translation, const ByteSet& shown) const;

    std::span<const std::uint8_t> previous_;  // the frame before, translated
    std::vector<std::uint8_t> original_;      // the frame before, as it was
    Translation previousTranslation_{};
};

}  // namespace gif
