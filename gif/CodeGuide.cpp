#include "gif/CodeGuide.h"

#include <algorithm>

namespace gif {

void LzwStringSlots::Start(int bits) {
    const int width = std::clamp(bits, 2, 8);
    Reset();  // empties the slots the last frame filled, whatever their layout
    // The table only grows: frames of other widths reuse it.
    if (strings_.size() < (std::size_t(4096) << width)) strings_.assign(std::size_t(4096) << width, 0);
    shift_ = width;
    pixelMask_ = (1u << width) - 1;
    firstFree_ = (1 << width) + 2;
    next_ = firstFree_;
}

int LzwStringSlots::Add(int prefix, std::uint8_t pixel) {
    const std::size_t slot = Slot(prefix, pixel);
    strings_[slot] = std::uint16_t(next_);
    filled_.push_back(std::uint32_t(slot));
    return next_++;
}

void LzwStringSlots::Reset() {
    for (std::uint32_t slot : filled_) strings_[slot] = 0;
    filled_.clear();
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
    std::vector<std::uint16_t>& run = runCodes_[pixel];
    if (runValue_ == pixel && runLength_ == int(run.size()) + 1) {
        if (run.empty()) runValues_.push_back(pixel);
        run.push_back(std::uint16_t(code));
    }
}

void LzwCodeGuide::Reset() {
    table_.Reset();
    for (std::uint8_t value : runValues_) runCodes_[value].clear();
    runValues_.clear();
}

long LzwLongestStrings::Choose(int bits, std::span<const std::uint8_t> preferred, std::span<const std::uint8_t> other,
                               std::span<std::uint8_t> picks) {
    table_.Start(bits);
    preferred_ = preferred;
    other_ = other;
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
            const int node = Longest(at, first);
            if (lent) table_.Forget(before, first);
            if (nodes_[std::size_t(node)].length > bestLength) {
                bestLength = nodes_[std::size_t(node)].length;
                best = nodes_[std::size_t(node)].code;
                for (int n = node; n >= 0; n = nodes_[std::size_t(n)].parent)
                    picks[at + std::size_t(nodes_[std::size_t(n)].length - 1)] = nodes_[std::size_t(n)].pixel;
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

int LzwLongestStrings::Longest(std::size_t at, std::uint8_t first) {
    nodes_.assign(1, Node{first, 1, -1, first});
    open_.assign(1, 0);
    int best = 0;
    const auto preferredAt = [&](const Node& node) { return node.pixel == preferred_[at + std::size_t(node.length - 1)]; };
    const std::size_t count = preferred_.size();
    while (!open_.empty()) {
        int index = open_.back();
        open_.pop_back();
        // Where a pixel has no choice the string is followed without branching.
        for (;;) {
            const Node node = nodes_[std::size_t(index)];
            const Node& leader = nodes_[std::size_t(best)];
            if (node.length > leader.length || (node.length == leader.length && preferredAt(node) && !preferredAt(leader)))
                best = index;
            const std::size_t next = at + std::size_t(node.length);
            if (next >= count) break;
            const std::uint8_t preferred = preferred_[next], other = other_[next];
            const int code = table_.Find(node.code, preferred);
            if (other != preferred) {
                // The other pixel goes on the stack first, so that the preferred one's strings are searched first.
                if (const int otherCode = table_.Find(node.code, other)) {
                    nodes_.push_back(Node{otherCode, node.length + 1, index, other});
                    open_.push_back(int(nodes_.size() - 1));
                }
                if (code) {
                    nodes_.push_back(Node{code, node.length + 1, index, preferred});
                    open_.push_back(int(nodes_.size() - 1));
                }
                break;
            }
            if (!code) break;
            nodes_.push_back(Node{code, node.length + 1, index, preferred});
            index = int(nodes_.size() - 1);
        }
    }
    return best;
}

}  // namespace gif
