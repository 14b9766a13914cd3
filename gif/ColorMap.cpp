/*
 * Keeps a colour table as the first count_ entries of a buffer that several tables may share until
 * one of them writes. Entry changes here go through Writable, which detaches the buffer first, and
 * edits then call TableChanged, which reaches the image through the header or the frame. Pixels
 * are a separate matter: they are found through FramesUsing, and changing entries here leaves them
 * untouched.
 */
#include "gif/ColorMap.h"

#include <algorithm>
#include <ostream>

#include "gif/GIFImage.h"

namespace gif {

int IndexBits(int count) {
    if (count <= 0) return 0;
    // Starting at 1 gives one or two colours 1 bit; 5 colours give 3, since 4 < 5 <= 8.
    int bits = 1;
    while ((1 << bits) < count) ++bits;
    return bits;
}

std::vector<gfx::Rgb>& TGIFColorMap::Writable() {
    // A shared buffer is copied before the write, so the other tables keep their entries. Spans
    // taken from Entries() earlier may still view the old buffer.
    if (!storage_)
        storage_ = std::make_shared<std::vector<gfx::Rgb>>();
    else if (storage_.use_count() > 1)
        storage_ = std::make_shared<std::vector<gfx::Rgb>>(*storage_);
    return *storage_;
}

int TGIFColorMap::AppendColor(gfx::Color color) {
    if (count_ >= kMaxColors) throw GIFException(msg::ColorTableOverflow);
    // A table filled to 16 entries asks for 17 and grows to 32.
    if (count_ >= Capacity()) EnsureCapacity(count_ + 1);
    Writable()[std::size_t(count_)] = gfx::Rgb::FromColor(color);
    ++count_;
    sorted_ = false;
    TableChanged();
    return count_ - 1;
}

int TGIFColorMap::FindColor(gfx::Color color) const {
    const gfx::Rgb wanted = gfx::Rgb::FromColor(color);
    const std::span<const gfx::Rgb> entries = Entries();
    if (sorted_) {
        for (int i = 0; i < count_; ++i)
            if (entries[std::size_t(i)] == wanted) return i;
    } else {
        for (int i = count_ - 1; i >= 0; --i)
            if (entries[std::size_t(i)] == wanted) return i;
    }
    return -1;
}

int TGIFColorMap::AppendUniqueColor(gfx::Color color) {
    const int found = FindColor(color);
    // Searching first means a full table still answers for a colour it holds instead of throwing.
    return found >= 0 ? found : AppendColor(color);
}

void TGIFColorMap::RemoveColor(int index) {
    if (index < 0 || index >= count_) throw GIFException(msg::InvalidColorIndex);
    std::vector<gfx::Rgb>& entries = Writable();
    // Later entries move down by one while pixels keep their old indices, so a caller with pixels
    // above this index has to remap them.
    std::copy(entries.begin() + index + 1, entries.begin() + count_, entries.begin() + index);
    --count_;
    sorted_ = false;
    TableChanged();
}

gfx::Color TGIFColorMap::ColorAt(int index) {
    if (index < 0 || index >= count_) {
        // A bad index is only a warning while entry 0 can stand in; an empty table has no
        // substitute and throws.
        ReportWarning(msg::InvalidColorIndex);
        if (count_ == 0) throw GIFException(msg::ColorTableEmpty);
        index = 0;
    }
    return Entries()[std::size_t(index)].ToColor();
}

void TGIFColorMap::EnsureCapacity(int count) {
    if (count < Capacity()) return;
    // Sixteen entries at first, then multiples of 32: 33 gives 64. A count equal to the capacity
    // gets here too and keeps the size.
    int capacity = count <= 16 ? 16 : (count + 31) / 32 * 32;
    capacity = std::min(capacity, kMaxColors);
    Writable().resize(std::size_t(capacity));
}

void TGIFColorMap::Clear() {
    // Gives up only this table's hold on the buffer. No TableChanged call follows, so notifying is
    // left to the caller.
    storage_.reset();
    count_ = 0;
    sorted_ = false;
}

void TGIFColorMap::Assign(const TGIFColorMap& source) {
    if (&source == this) return;
    // Shares the buffer instead of copying it; the first write to either table separates them.
    storage_ = source.storage_;
    count_ = source.count_;
    sorted_ = source.sorted_;
    TableChanged();
}

void TGIFColorMap::ShareIfEqual(const TGIFColorMap& other) {
    if (storage_ == other.storage_ || count_ != other.count_ || sorted_ != other.sorted_ ||
        !std::ranges::equal(Entries(), other.Entries()))
        return;
    // The visible entries are identical, so nobody needs to be notified.
    storage_ = other.storage_;
}

void TGIFColorMap::WriteTable(std::ostream& stream, int bits) const {
    if (count_ == 0) return;
    // Never fewer than count_: 5 entries with 3 bits write 8 triples, with 2 bits still all 5.
    const int entries = std::max(count_, 1 << std::clamp(bits, 0, 8));
    std::vector<char> bytes(std::size_t(entries) * 3, 0);
    for (int i = 0; i < count_; ++i) {
        const gfx::Rgb& c = Entries()[std::size_t(i)];
        bytes[std::size_t(i) * 3] = char(c.red);
        bytes[std::size_t(i) * 3 + 1] = char(c.green);
        bytes[std::size_t(i) * 3 + 2] = char(c.blue);
    }
    stream.write(bytes.data(), std::streamsize(bytes.size()));
}

std::optional<gfx::Palette> TGIFColorMap::ToPalette() const {
    if (count_ == 0) return std::nullopt;
    return gfx::Palette(Entries());
}

void TGIFColorMap::Load(std::span<const gfx::Rgb> colors) {
    // Comes before the size check, so a list that is too long throws and leaves the table empty.
    Clear();
    if (colors.size() > std::size_t(kMaxColors)) throw GIFException(msg::ColorTableOverflow);
    if (colors.empty()) return;
    EnsureCapacity(int(colors.size()));
    std::copy(colors.begin(), colors.end(), Writable().begin());
    count_ = int(colors.size());
    TableChanged();
}

void TGIFColorMap::FromPalette(const gfx::Palette& palette) { Load(palette.Entries()); }

void TGIFColorMap::FromRgbQuads(std::span<const std::uint8_t> quads, int count) {
    // Only whole quads count: 10 bytes hold at most 2. A negative count becomes 0 and empties the
    // table.
    count = std::clamp(count, 0, int(quads.size() / 4));
    std::vector<gfx::Rgb> colors(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = {quads[i * 4 + 2], quads[i * 4 + 1], quads[i * 4]};
    Load(colors);
}

void TGIFColorMap::FromRgbTriples(std::span<const gfx::Rgb> triples, int count) {
    count = std::clamp(count, 0, int(triples.size()));
    Load(triples.first(std::size_t(count)));
}

void TGIFColorMap::FromDibColors(std::span<const gfx::Rgb> bitmapColors) {
    Load(bitmapColors);
    // Load returns early for an empty list without notifying, so the change is reported here.
    if (bitmapColors.empty()) TableChanged();
}

// Global table: used by every frame whose local table is empty.

void TGIFGlobalColorMap::ReportWarning(const std::string& message) { header_.ReportWarning(message); }

namespace {

void Remap(TGIFSubImage& frame, std::span<const std::uint8_t, 256> translation) {
    for (std::uint8_t& p : frame.Data()) p = translation[p];
    // The transparent index takes the same translation as the pixels, so transparent pixels stay
    // transparent.
    if (frame.Transparent() && frame.GraphicControlExtension())
        frame.GraphicControlExtension()->SetTransparentIndex(translation[std::uint8_t(frame.TransparentIndex())]);
}

}  // namespace

std::vector<TUsageRecord> TGIFColorMap::CountUsage() const {
    std::vector<TUsageRecord> records(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i) records[std::size_t(i)].index = i;
    for (const TGIFSubImage* frame : FramesUsing())
        for (std::uint8_t p : frame->Data())
            if (p < records.size()) ++records[p].count;
    return records;
}

// Moves only the pixels and transparent indices. The entries need the same translation, through
// ReorderEntries, or the frames change colour.
void TGIFColorMap::RemapPixels(std::span<const std::uint8_t, 256> translation) {
    for (TGIFSubImage* frame : FramesUsing()) Remap(*frame, translation);
}

std::vector<TGIFSubImage*> TGIFGlobalColorMap::FramesUsing() const {
    std::vector<TGIFSubImage*> frames;
    // A header without an image has no frames to offer. Otherwise a frame belongs here when its
    // active table is this very object, not merely an equal one.
    if (TGIFImage* image = header_.Image())
        for (int i = 0; i < image->Images().Count(); ++i)
            if (&image->Images()[i].ActiveTable() == this) frames.push_back(&image->Images()[i]);
    return frames;
}

void TGIFGlobalColorMap::TableChanged() {
    if (TGIFImage* image = header_.Image()) image->NotifyChanged();
}

// Local table: used by its own frame only.

void TGIFLocalColorMap::ReportWarning(const std::string& message) { frame_.ReportWarning(message); }

std::vector<TGIFSubImage*> TGIFLocalColorMap::FramesUsing() const { return {&frame_}; }

void TGIFLocalColorMap::TableChanged() {
    if (TGIFImage* image = frame_.Image()) image->NotifyChanged();
}

}  // namespace gif
