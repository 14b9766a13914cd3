#include "gif/CodeGuide.h"

#include <algorithm>

namespace gif {

void LzwStringSlots::Start(int bits) {
    const int width = std::clamp(bits, 2, 8);
    if (!slots_) {
        slots_ = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(1) << kMostSlotBits);
        UseSlots(kFewestSlotBits);
    }
    Reset();
    pixelMask_ = (1u << width) - 1;
    firstFree_ = (1 << width) + 2;
    next_ = firstFree_;
}

void LzwStringSlots::UseSlots(int bits) {
    const std::size_t used = std::size_t(1) << bits;
    if (used > zeroed_) {
        std::fill(slots_.get() + zeroed_, slots_.get() + used, 0u);
        zeroed_ = used;
    }
    slotBits_ = bits;
    mask_ = std::uint32_t(used - 1);
    hashShift_ = 32 - bits;
}

void LzwStringSlots::Grow() {
    std::array<std::uint32_t, 4096> held;
    for (int i = 0; i < filledCount_; ++i) {
        std::uint32_t& slot = slots_[filled_[std::size_t(i)]];
        held[std::size_t(i)] = slot;
        slot = 0;
    }
    UseSlots(slotBits_ + 1);
    for (int i = 0; i < filledCount_; ++i) {
        const std::uint32_t slot = held[std::size_t(i)];
        std::uint32_t at = Hash(slot >> 12);
        while (slots_[at] != 0) at = (at + 1) & mask_;
        slots_[at] = slot;
        filled_[std::size_t(i)] = std::uint16_t(at);
    }
}

void LzwStringSlots::Reset() {
    for (int i = 0; i < filledCount_; ++i) slots_[filled_[std::size_t(i)]] = 0;
    filledCount_ = 0;
    next_ = firstFree_;
}

void LzwCodeGuide::Start(int bits) {
    Reset();
    table_.Start(bits);
    current_ = -1;
    last_ = -1;
    runValue_ = -1;
    runLength_ = 0;
    codes_ = 0;
}

void LzwCodeGuide::Add(std::uint8_t pixel) {
    // The coder starts a new table instead of taking the last code.
    if (table_.Full()) {
        Reset();
        return;
    }
    const int code = table_.Add(current_, pixel);
    // The current string tells whether it is the longest run of the pixel held so far.
    if (runValue_ == pixel && runLength_ == int(runs_.Of(pixel).size()) + 1) runs_.Append(pixel, code);
}

void LzwCodeGuide::Reset() {
    table_.Reset();
    runs_.Forget();
}

long LzwLongestStrings::Choose(int bits, std::span<const std::uint8_t> preferred, std::span<const std::uint8_t> other,
                               std::span<std::uint8_t> picks) {
    table_.Start(bits);
    preferred_ = preferred;
    other_ = other;
    path_.resize(4096);
    best_.resize(4096);
    const std::size_t count = preferred.size();
    long codes = 0;
    int before = -1;  // the string written last, which the next pixel picked extends in the table
    for (std::size_t at = 0; at < count;) {
        // The coder adds the last string and the next pixel before it looks for the next
        // string, which may already use that addition: each first pixel is tried with it.
        int best = -1, bestLength = 0;
        const int firsts = other[at] == preferred[at] ? 1 : 2;
        for (int k = 0; k < firsts; ++k) {
            const std::uint8_t first = k == 0 ? preferred[at] : other[at];
            const bool lent = before >= 0 && table_.Find(before, first) == 0;
            if (lent) table_.Lend(before, first);
            const Found found = Longest(at, first);
            if (lent) table_.Forget();
            if (found.length > bestLength) {
                bestLength = found.length;
                best = found.code;
                std::copy_n(best_.begin(), found.length, picks.begin() + std::ptrdiff_t(at));
            }
        }
        if (before >= 0) table_.Add(before, picks[at]);
        ++codes;
        at += std::size_t(bestLength);
        before = best;
        if (at < count && table_.Full()) {
            table_.Reset();
            before = -1;
        }
    }
    return codes;
}

LzwLongestStrings::Found LzwLongestStrings::Longest(std::size_t at, std::uint8_t first) {
    const std::size_t count = preferred_.size();
    // Depth first; the string being followed is path_[0, length). Where a pixel may take
    // either value the other one's string waits on the stack, so the preferred pixels'
    // strings are searched first.
    open_.clear();
    open_.push_back(Branch{first, 1, first});
    Found found;
    bool foundEndsPreferred = false;
    bool foundOnPath = false;  // found's pixels are still path_'s first ones, not yet copied
    while (!open_.empty()) {
        const Branch branch = open_.back();
        open_.pop_back();
        // The branch overwrites the path from its last pixel on.
        if (foundOnPath && branch.length <= found.length) {
            std::copy_n(path_.begin(), found.length, best_.begin());
            foundOnPath = false;
        }
        int code = branch.code, length = branch.length;
        path_[std::size_t(length - 1)] = branch.pixel;
        // Past the branch's pixel the walk takes the preferred ones.
        const bool endsPreferred = branch.pixel == preferred_[at + std::size_t(length - 1)];
        for (std::size_t next = at + std::size_t(length); next < count; ++next) {
            const std::uint8_t preferred = preferred_[next], other = other_[next];
            if (other != preferred)
                if (const int otherCode = table_.Find(code, other)) open_.push_back(Branch{otherCode, length + 1, other});
            const int longer = table_.Find(code, preferred);
            if (!longer) break;
            code = longer;
            path_[std::size_t(length)] = preferred;
            ++length;
        }
        // The walk's end is its longest string.
        const bool walked = length > branch.length;
        if (length > found.length || (length == found.length && (walked || endsPreferred) && !foundEndsPreferred)) {
            found = Found{code, length};
            foundEndsPreferred = walked || endsPreferred;
            foundOnPath = true;
        }
    }
    if (foundOnPath) std::copy_n(path_.begin(), found.length, best_.begin());
    return found;
}

}  // namespace gif
