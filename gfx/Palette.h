/*
 * Wraps a colour vector whose length each constructor that takes entries checks through Check().
 * No method adds or removes entries later; the writable operator[] changes colours only.
 */
#pragma once
#include <cstddef>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <vector>

#include "gfx/Color.h"

namespace gfx {

// An ordered list of 1 to 256 colours; a pixel's index is the position of its entry.
class Palette {
public:
    static constexpr std::size_t kMaxEntries = 256;

    explicit Palette(std::span<const Rgb> entries) : entries_(entries.begin(), entries.end()) { Check(); }
    Palette(std::initializer_list<Rgb> entries) : entries_(entries) { Check(); }
    explicit Palette(std::vector<Rgb> entries) : entries_(std::move(entries)) { Check(); }

    std::size_t Size() const { return entries_.size(); }
    // The position is not checked, so it must be below Size().
    const Rgb& operator[](std::size_t i) const { return entries_[i]; }
    Rgb& operator[](std::size_t i) { return entries_[i]; }
    // A view into the palette's own storage, valid only while that palette lives and is not
    // reassigned.
    std::span<const Rgb> Entries() const { return entries_; }

    friend bool operator==(const Palette&, const Palette&) = default;

private:
    void Check() const {
        if (entries_.empty() || entries_.size() > kMaxEntries)
            throw std::invalid_argument("A palette holds 1 to 256 entries");
    }
    std::vector<Rgb> entries_;
};

}  // namespace gfx
