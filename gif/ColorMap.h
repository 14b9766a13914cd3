#pragma once
#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Palette.h"

namespace gif {

class TGIFHeader;
class TGIFSubImage;

// 0 for no colours, else the smallest b >= 1 with 2^b >= count.
int IndexBits(int count);

// How often one table entry is used by the pixels that use the table.
struct TUsageRecord {
    std::int32_t count = 0;
    std::int32_t index = 0;
};

// A GIF colour table: up to 256 red, green, blue entries.
class TGIFColorMap {
public:
    static constexpr int kMaxColors = 256;

    TGIFColorMap() = default;
    TGIFColorMap(const TGIFColorMap&) = delete;
    TGIFColorMap& operator=(const TGIFColorMap&) = delete;
    virtual ~TGIFColorMap() = default;

    int Count() const { return count_; }
    int Capacity() const { return storage_ ? int(storage_->size()) : 0; }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted) { sorted_ = sorted; }
    std::span<const gfx::Rgb> Entries() const {
        return storage_ ? std::span<const gfx::Rgb>(storage_->data(), std::size_t(count_)) : std::span<const gfx::Rgb>();
    }
    // IndexBits of the count: the bits a pixel of this table needs.
    int Bits() const { return IndexBits(count_); }

    int AppendColor(gfx::Color color);
    // Exact match; a sorted table answers its first match, an unsorted one its last; -1 if absent.
    int FindColor(gfx::Color color) const;
    int AppendUniqueColor(gfx::Color color);
    void RemoveColor(int index);
    gfx::Color ColorAt(int index);
    void EnsureCapacity(int count);
    void Clear();
    // Copies count, capacity, sorted flag and entries.
    void Assign(const TGIFColorMap& source);
    // Where `other` holds the same entries and sorted flag, this table keeps its entries
    // in the same memory from now on, until either table changes: a recording's frames
    // mostly carry one table each, and mostly the same one.
    void ShareIfEqual(const TGIFColorMap& other);

    // The entries, then zero triples up to 2^bits entries; nothing for an empty table.
    void WriteTable(std::ostream& stream, int bits) const;

    std::optional<gfx::Palette> ToPalette() const;
    void FromPalette(const gfx::Palette& palette);
    // Four-byte entries stored blue, green, red, reserved.
    void FromRgbQuads(std::span<const std::uint8_t> quads, int count);
    void FromRgbTriples(std::span<const gfx::Rgb> triples, int count);
    // The colour table of an indexed bitmap, all its entries in order.
    void FromDibColors(std::span<const gfx::Rgb> bitmapColors);

    virtual void ReportWarning(const std::string& message) = 0;
    // The frames whose pixels index this table.
    virtual std::vector<TGIFSubImage*> FramesUsing() const = 0;
    // One record per entry, counting the pixels of the frames that use this table.
    std::vector<TUsageRecord> CountUsage() const;
    // Rewrites every pixel p of the frames that use this table to translation[p].
    void RemapPixels(std::span<const std::uint8_t, 256> translation);
    // Orders the entries by descending use and drops those no pixel uses (SortTablesByUse.cpp).
    virtual void SortByUse();
    // Entry i becomes entry translation[i], and the pixels of the frames that use the
    // table follow; `reordered` lists the entries in their new order, of which the first
    // `count` are kept. The sorted flag stays as it was (SortTablesByUse.cpp).
    void Reorder(std::span<const std::uint8_t, 256> translation, std::span<const gfx::Rgb> reordered, int count);
    // Entry i becomes entry translation[i], a permutation of the entries; the pixels and
    // the sorted flag stay as they are (SortTablesByUse.cpp).
    void ReorderEntries(std::span<const std::uint8_t, 256> translation);
    virtual void TableChanged() = 0;

private:
    void Load(std::span<const gfx::Rgb> colors);
    // The entries to change, no longer shared with another table.
    std::vector<gfx::Rgb>& Writable();

    std::shared_ptr<std::vector<gfx::Rgb>> storage_;  // capacity entries, maybe shared; none when empty
    int count_ = 0;
    bool sorted_ = false;
};

class TGIFGlobalColorMap final : public TGIFColorMap {
public:
    explicit TGIFGlobalColorMap(TGIFHeader& header) : header_(header) {}
    TGIFHeader& Header() const { return header_; }

    void ReportWarning(const std::string& message) override;
    // The frames without a table of their own.
    std::vector<TGIFSubImage*> FramesUsing() const override;
    // Nothing while the image has no frames.
    void SortByUse() override;
    void TableChanged() override;

private:
    TGIFHeader& header_;
};

class TGIFLocalColorMap final : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFSubImage& frame) : frame_(frame) {}
    TGIFSubImage& Frame() const { return frame_; }

    void ReportWarning(const std::string& message) override;
    // Its own frame.
    std::vector<TGIFSubImage*> FramesUsing() const override;
    void TableChanged() override;

private:
    TGIFSubImage& frame_;
};

}  // namespace gif
