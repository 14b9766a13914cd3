// Follows the LZW coder's string table while a frame's pixels are chosen, so that a
// pixel that may be written in two ways (transparent, or the colour already on
// screen) can take the value that continues the current string.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace gif {

// The coder's string table, hashed into at most 16384 slots of (string key << 12) | code:
// 64 KiB that stay in the cache, where a slot for every prefix code and pixel value spans
// megabytes and misses it on almost every pixel. The slots in use double whenever the
// strings would fill more than a quarter of them, so that a table that only ever holds
// a few hundred strings touches a page or two (a fresh page costs a fault). A reset only
// empties the slots that were filled.
class LzwStringSlots {
public:
    // Starts an empty table for codes of `bits` bits per pixel (2 to 8, as the coder does).
    // The slots are taken at the first start: a table never started costs nothing.
    void Start(int bits);
    // The code of the string prefix + pixel; 0 where the table holds none (no string's code is 0).
    // A pixel beyond the bits (a frame the coder will refuse) reads some other string.
    int Find(int prefix, std::uint8_t pixel) const {
        const std::uint32_t key = Key(prefix, pixel);
        for (std::uint32_t at = Hash(key);; at = (at + 1) & mask_) {
            const std::uint32_t slot = slots_[at];
            if (slot == 0) return 0;
            if ((slot >> 12) == key) return int(slot & 0xFFF);
        }
    }
    // Follows `code`, the string of pixels[at, at + length), as far as the table holds
    // strings of the pixels after it, up to `count`; returns the length reached.
    std::size_t Extend(const std::uint8_t* pixels, std::size_t count, std::size_t at, int& code,
                       std::size_t length) const {
        while (at + length < count) {
            const int longer = Find(code, pixels[at + length]);
            if (longer == 0) break;
            code = longer;
            ++length;
        }
        return length;
    }
    // Whether the coder starts a new table instead of adding the next string.
    bool Full() const { return next_ >= 4095; }
    int NextCode() const { return next_; }
    // Adds prefix + pixel under the next code and returns that code; the table must not
    // be full nor hold the string.
    int Add(int prefix, std::uint8_t pixel) {
        // Room for this string and one lent, within a quarter of the slots.
        if (std::uint32_t(filledCount_ + 2) * 4 > mask_ + 1) Grow();
        filled_[std::size_t(filledCount_++)] = std::uint16_t(Place(prefix, pixel, next_));
        return next_++;
    }
    // Takes the next code for a string the table already holds under another.
    void SpendCode() { ++next_; }
    // Holds prefix + pixel as the next code without taking it: a string the coder would
    // add before it goes on, tried out and then taken back with Forget before anything
    // else is added (the slot it took is then the last of its probe chain).
    void Lend(int prefix, std::uint8_t pixel) { lent_ = Place(prefix, pixel, next_); }
    void Forget() { slots_[std::size_t(lent_)] = 0; }
    void Reset();

private:
    // Slots for 4095 strings and one lent, four times over; a page to start with.
    static constexpr int kMostSlotBits = 14, kFewestSlotBits = 10;

    // Doubles the slots in use and places the strings held again.
    void Grow();
    void UseSlots(int bits);

    std::uint32_t Key(int prefix, std::uint8_t pixel) const {
        return (std::uint32_t(prefix) << 8) | (pixel & pixelMask_);
    }
    std::uint32_t Hash(std::uint32_t key) const { return (key * 0x9E3779B1u) >> hashShift_; }
    std::uint32_t Place(int prefix, std::uint8_t pixel, int code) {
        const std::uint32_t key = Key(prefix, pixel);
        std::uint32_t at = Hash(key);
        while (slots_[at] != 0) at = (at + 1) & mask_;
        slots_[at] = (key << 12) | std::uint32_t(code);
        return at;
    }

    std::unique_ptr<std::uint32_t[]> slots_;  // the first zeroed_ are zero but while a table is in use
    std::size_t zeroed_ = 0;
    int slotBits_ = 0;  // 2^slotBits_ slots are in use
    std::uint32_t mask_ = 0;
    int hashShift_ = 32;
    std::array<std::uint16_t, 4096> filled_{};  // the slots to empty on a reset
    int filledCount_ = 0;
    std::uint32_t lent_ = 0;
    unsigned pixelMask_ = 3;
    int firstFree_ = 6;
    int next_ = 6;
};

// For every value v, the codes of the strings v v, v v v, ... a string table holds, so
// that a run of one value is matched at once.
class LzwRunCodes {
public:
    // Notes `added`, the code the table gave prefix + pixel, where the prefix is the
    // longest run of `pixel` it held (or the pixel alone).
    void Note(int prefix, std::uint8_t pixel, int added) {
        const std::vector<std::uint16_t>& run = codes_[pixel];
        if (prefix == (run.empty() ? int(pixel) : int(run.back()))) Append(pixel, added);
    }
    // Adds `code` as the next longer run of `value`.
    void Append(std::uint8_t value, int code) {
        std::vector<std::uint16_t>& run = codes_[value];
        if (run.empty()) values_.push_back(value);
        run.push_back(std::uint16_t(code));
    }
    // The codes of value value, value value value, ...
    const std::vector<std::uint16_t>& Of(std::uint8_t value) const { return codes_[value]; }
    // For a table started anew.
    void Forget() {
        for (const std::uint8_t value : values_) codes_[value].clear();
        values_.clear();
    }

private:
    std::array<std::vector<std::uint16_t>, 256> codes_;
    std::vector<std::uint8_t> values_;  // the values with run codes, to empty on a reset
};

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
        return int(runs_.Of(value).size()) + 1 - runLength_;
    }
    // Feeds n pixels of the current string's value; n must not pass RoomFor.
    void ExtendRun(int n) {
        runLength_ += n;
        current_ = runs_.Of(std::uint8_t(runValue_))[std::size_t(runLength_ - 2)];
    }

    // Data codes the coder would have written so far (clear and end codes aside).
    long Codes() const { return codes_ + (current_ >= 0 ? 1 : 0); }

private:
    int Find(std::uint8_t pixel) const { return table_.Find(current_, pixel); }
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

    LzwStringSlots table_;
    LzwRunCodes runs_;
    int current_ = -1;
    int last_ = -1;
    // The current string is runLength_ pixels of runValue_, or runValue_ is -1.
    int runValue_ = -1;
    int runLength_ = 0;
    long codes_ = 0;
};

// Chooses a frame's pixels, where each may take one of two values, so that every
// string the coder writes is the longest the table holds for any of the choices. The
// coder, reading the picks, takes exactly those strings: at the end of each, neither
// choice of the next pixel continues it. Where dithering leaves few long runs this
// codes frames in fewer codes than choosing pixel by pixel.
class LzwLongestStrings {
public:
    // preferred[i] or, where it differs, other[i]; the picks go to `picks` (of the same
    // size). Returns the data codes the coder writes for them.
    long Choose(int bits, std::span<const std::uint8_t> preferred, std::span<const std::uint8_t> other,
                std::span<std::uint8_t> picks);

private:
    // A string the search has yet to follow: its code, its length and its last pixel.
    struct Branch {
        int code;
        int length;
        std::uint8_t pixel;
    };
    struct Found {
        int code = -1;
        int length = 0;
    };
    // The longest string from `at` on that starts with `first`; ties go to the one whose
    // last pixel is the preferred. Its pixels go to best_.
    Found Longest(std::size_t at, std::uint8_t first);

    LzwStringSlots table_;
    std::span<const std::uint8_t> preferred_, other_;
    std::vector<Branch> open_;
    std::vector<std::uint8_t> path_, best_;
};

}  // namespace gif
