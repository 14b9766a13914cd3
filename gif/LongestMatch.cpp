#include "gif/LongestMatch.h"

#include <algorithm>

namespace gif {
namespace {

// Where the table offers both values for many pixels in a row the search could
// branch without end; past this many forks it follows only the preferred values.
constexpr int kSearchBudget = 64;

}  // namespace

void LongestMatchChooser::Add(int prefix, std::uint8_t pixel) {
    const std::size_t slot = Slot(prefix, pixel);
    strings_[slot] = std::uint16_t(next_);
    filled_.push_back(std::uint32_t(slot));
    prefixOf_[std::size_t(next_)] = std::uint16_t(prefix);
    pixelOf_[std::size_t(next_)] = pixel;
    const int first = firstOf_[std::size_t(prefix)];
    firstOf_[std::size_t(next_)] = std::uint8_t(first);
    lengthOf_[std::size_t(next_)] = std::uint16_t(lengthOf_[std::size_t(prefix)] + 1);
    longestFrom_[std::size_t(first)] = std::max(longestFrom_[std::size_t(first)], int(lengthOf_[std::size_t(next_)]));
    ++next_;
}

void LongestMatchChooser::Reset() {
    for (std::uint32_t slot : filled_) strings_[slot] = 0;
    filled_.clear();
    longestFrom_.fill(1);
    next_ = firstFree_;
}

// Depth first over the strings that fit, the preferred value first; the first
// string of the greatest length wins. Only forks go on the stack.
LongestMatchChooser::Match LongestMatchChooser::Longest(std::size_t from, std::uint8_t first, int previous,
                                                        std::span<const std::uint8_t> preferred,
                                                        std::span<const std::uint8_t> other) {
    // The string the coder adds before this one is read: the last one and `first`.
    const std::size_t pendingSlot = previous >= 0 ? Slot(previous, first) : 0;
    const std::uint16_t held = strings_[pendingSlot];
    if (previous >= 0) strings_[pendingSlot] = std::uint16_t(next_);
    const std::size_t size = preferred.size();
    const int code = first;
    Match best{from, code};
    stack_.clear();
    stack_.emplace_back(from, code);
    int forks = 0;
    while (!stack_.empty()) {
        auto [at, node] = stack_.back();
        stack_.pop_back();
        while (at < size) {
            const std::uint8_t p = preferred[at], o = other[at];
            const int viaPreferred = strings_[Slot(node, p)];
            const int viaOther = o != p ? strings_[Slot(node, o)] : 0;
            if (viaPreferred) {
                if (viaOther && ++forks <= kSearchBudget) stack_.emplace_back(at + 1, viaOther);
                node = viaPreferred;
            } else if (viaOther) {
                node = viaOther;
            } else {
                break;
            }
            ++at;
        }
        if (at > best.end) best = {at, node};
    }
    strings_[pendingSlot] = held;
    return best;
}

long LongestMatchChooser::Choose(int bits, std::span<const std::uint8_t> preferred,
                                 std::span<const std::uint8_t> other, std::vector<std::uint8_t>& out) {
    const int width = std::clamp(bits, 2, 8);
    Reset();  // empties the slots the last frame filled, whatever their layout
    // The table only grows: frames of other widths reuse it.
    if (strings_.size() < (std::size_t(4096) << width)) strings_.assign(std::size_t(4096) << width, 0);
    shift_ = width;
    pixelMask_ = (1u << width) - 1;
    prefixOf_.resize(4096);
    pixelOf_.resize(4096);
    firstFree_ = (1 << width) + 2;
    firstOf_.resize(4096);
    lengthOf_.resize(4096);
    for (int v = 0; v < (1 << width); ++v) {
        pixelOf_[std::size_t(v)] = firstOf_[std::size_t(v)] = std::uint8_t(v);
        lengthOf_[std::size_t(v)] = 1;
    }
    next_ = firstFree_;

    const std::size_t size = preferred.size();
    for (std::size_t i = 0; i < size; ++i)
        if ((preferred[i] | other[i]) > pixelMask_) return -1;
    out.resize(size);
    long codes = 0;
    int previous = -1;  // the code written last, still to be extended by the next string's first pixel
    for (std::size_t at = 0; at < size;) {
        std::uint8_t first = preferred[at];
        Match match{at + 1, first};
        if (previous >= 0 && next_ >= 4095) {
            // The coder starts a new table instead of taking the last code.
            Reset();
        } else {
            // The next string starts with whichever value lets it grow longer; the
            // code written last, extended by that value, is in the table meanwhile.
            // At equal length, a value that repeats the pixel before wins (runs are what
            // the coder stores most cheaply later on).
            match = Longest(at + 1, first, previous, preferred, other);
            const std::uint8_t second = other[at];
            const bool repeats = previous >= 0 && second == pixelOf_[std::size_t(previous)];
            // No string from the other value can be longer than the longest the table
            // holds that starts with it; then it need not be followed.
            int reach = longestFrom_[second];
            if (previous >= 0 && firstOf_[std::size_t(previous)] == second)
                reach = std::max(reach, lengthOf_[std::size_t(previous)] + 1);
            const std::size_t most = at + std::size_t(reach);
            if (second != first && (most > match.end || (most == match.end && repeats))) {
                const Match instead = Longest(at + 1, second, previous, preferred, other);
                if (instead.end > match.end || (instead.end == match.end && repeats)) {
                    first = second;
                    match = instead;
                }
            }
            if (previous >= 0) Add(previous, first);
        }
        // The string's pixels, from its last back to its first.
        for (int code = match.code, i = int(match.end - at); i > 0; code = prefixOf_[std::size_t(code)])
            out[at + std::size_t(--i)] = pixelOf_[std::size_t(code)];
        previous = match.code;
        at = match.end;
        ++codes;
    }
    return codes;
}

}  // namespace gif
