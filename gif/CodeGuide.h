// Follows the LZW coder's string table while a frame's pixels are chosen, so that a
// pixel that may be written in two ways (transparent, or the colour already on
// screen) can take the value that continues the current string.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace gif {

class LzwCodeGuide {
public:
    // Starts a frame coded with `bits` bits per pixel (at least 2, as the coder does).
    void Start(int bits);

    // Picks `preferred` or, when it is not negative, `other`, and feeds the pick to the table.
    std::uint8_t Choose(std::uint8_t preferred, int other) {
        if (current_ < 0) return Begin(other >= 0 && other == last_ ? std::uint8_t(other) : preferred);
        // Where both would continue the string, the one that repeats the pixel before
        // wins: runs are what the coder stores most cheaply later on.
        if (other >= 0 && other == last_ && other != preferred)
            if (const int code = Find(std::uint8_t(other))) return Extend(code, std::uint8_t(other));
        if (const int code = Find(preferred)) return Extend(code, preferred);
        if (other >= 0)
            if (const int code = Find(std::uint8_t(other))) return Extend(code, std::uint8_t(other));
        const std::uint8_t pick = other >= 0 && other == last_ ? std::uint8_t(other) : preferred;
        Add(pick);
        ++codes_;
        return Begin(pick);
    }

    // How many more pixels of `value` the current string takes in without a new code:
    // those Choose would all answer with `value`, whatever the other choice.
    int RoomFor(std::uint8_t value) const {
        if (runValue_ != value) return 0;
        return int(runCodes_[value].size()) + 1 - runLength_;
    }
    // Feeds n pixels of the current string's value; n must not pass RoomFor.
    void ExtendRun(int n) {
        runLength_ += n;
        current_ = runCodes_[std::size_t(runValue_)][std::size_t(runLength_ - 2)];
    }

    // Data codes the coder would have written so far (clear and end codes aside).
    long Codes() const { return codes_ + (current_ >= 0 ? 1 : 0); }

private:
    // Strings by prefix code and next pixel; 0 where the table holds none (no string's code is 0).
    // A pixel beyond the bits (a frame the coder will refuse) reads some other string.
    std::size_t Slot(int prefix, std::uint8_t pixel) const {
        return (std::size_t(prefix) << shift_) | (pixel & pixelMask_);
    }
    int Find(std::uint8_t pixel) const { return strings_[Slot(current_, pixel)]; }
    std::uint8_t Begin(std::uint8_t pixel) {
        current_ = pixel;
        last_ = pixel;
        runValue_ = pixel;
        runLength_ = 1;
        return pixel;
    }
    std::uint8_t Extend(int code, std::uint8_t pixel) {
        current_ = code;
        last_ = pixel;
        if (runValue_ == pixel)
            ++runLength_;
        else
            runValue_ = -1;
        return pixel;
    }
    void Add(std::uint8_t pixel);
    void Reset();

    std::vector<std::uint16_t> strings_;
    std::vector<std::uint32_t> filled_;  // the slots to empty on a reset
    // For every value v, the codes of the strings v v, v v v, ... that the table holds.
    std::array<std::vector<std::uint16_t>, 256> runCodes_;
    std::vector<std::uint8_t> runValues_;  // the values with run codes, to empty on a reset
    int shift_ = 2;
    unsigned pixelMask_ = 3;
    int firstFree_ = 6;
    int next_ = 6;
    int current_ = -1;
    int last_ = -1;
    // The current string is runLength_ pixels of runValue_, or runValue_ is -1.
    int runValue_ = -1;
    int runLength_ = 0;
    long codes_ = 0;
};

}  // namespace gif
