#include "gif/CodeGuide.h"

#include <algorithm>

namespace gif {

// One slot for every prefix code and pixel value: no hashing, and a reset only
// empties the slots that were filled.
void LzwCodeGuide::Start(int bits) {
    const int width = std::clamp(bits, 2, 8);
    Reset();  // empties the slots the last frame filled, whatever their layout
    // The table only grows: frames of other widths reuse it.
    if (strings_.size() < (std::size_t(4096) << width)) strings_.assign(std::size_t(4096) << width, 0);
    shift_ = width;
    pixelMask_ = (1u << width) - 1;
    firstFree_ = (1 << width) + 2;
    next_ = firstFree_;
    current_ = -1;
    last_ = -1;
    runValue_ = -1;
    runLength_ = 0;
    codes_ = 0;
}

void LzwCodeGuide::Add(std::uint8_t pixel) {
    // The coder starts a new table instead of taking the last code.
    if (next_ >= 4095) {
        Reset();
        return;
    }
    const std::size_t slot = Slot(current_, pixel);
    strings_[slot] = std::uint16_t(next_);
    filled_.push_back(std::uint32_t(slot));
    std::vector<std::uint16_t>& run = runCodes_[pixel];
    if (runValue_ == pixel && runLength_ == int(run.size()) + 1) {
        if (run.empty()) runValues_.push_back(pixel);
        run.push_back(std::uint16_t(next_));
    }
    ++next_;
}

void LzwCodeGuide::Reset() {
    for (std::uint32_t slot : filled_) strings_[slot] = 0;
    filled_.clear();
    for (std::uint8_t value : runValues_) runCodes_[value].clear();
    runValues_.clear();
    next_ = firstFree_;
}

}  // namespace gif
