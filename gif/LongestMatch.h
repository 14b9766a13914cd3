// Pixels that may take either of two values, chosen so that every code the LZW
// coder writes stands for the longest string its table holds at that point.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace gif {

class LongestMatchChooser {
public:
    // Pixel i becomes preferred[i] or other[i] (the same value where there is no
    // choice); writes the picks to `out` and returns the data codes the coder will
    // write for them, or -1 (and nothing written) when a value does not fit in
    // `bits`, given as to the coder (at least 2 are used).
    long Choose(int bits, std::span<const std::uint8_t> preferred, std::span<const std::uint8_t> other,
                std::vector<std::uint8_t>& out);

private:
    struct Match {
        std::size_t end;  // one past the string's last pixel
        int code;
    };
    // The longest string from pixel `from` - 1, which is `first`, with `previous`
    // (when not negative) extended by `first` already in the table.
    Match Longest(std::size_t from, std::uint8_t first, int previous, std::span<const std::uint8_t> preferred,
                  std::span<const std::uint8_t> other);
    void Add(int prefix, std::uint8_t pixel);
    void Reset();
    std::size_t Slot(int prefix, std::uint8_t pixel) const {
        return (std::size_t(prefix) << shift_) | (pixel & pixelMask_);
    }

    std::vector<std::uint16_t> strings_;  // by prefix code and next pixel; 0 where none
    std::vector<std::uint32_t> filled_;
    std::vector<std::uint16_t> prefixOf_;
    std::vector<std::uint8_t> pixelOf_, firstOf_;  // the last and the first pixel of every string
    std::vector<std::uint16_t> lengthOf_;
    std::array<int, 256> longestFrom_{};  // the longest string starting with each value
    std::vector<std::pair<std::size_t, int>> stack_;
    int shift_ = 0;
    unsigned pixelMask_ = 0;
    int firstFree_ = 0;
    int next_ = 0;
};

}  // namespace gif
