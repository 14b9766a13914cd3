#include "gif/ColorMap.h"

#include <algorithm>
#include <ostream>

#include "gif/GIFImage.h"

namespace gif {

int IndexBits(int count) {
    if (count <= 0) return 0;
    int bits = 1;
    while ((1 << bits) < count) ++bits;
    return bits;
}

int TGIFColorMap::AppendColor(gfx::Color color) {
    if (count_ >= kMaxColors) throw GIFException(msg::ColorTableOverflow);
    if (count_ >= Capacity()) EnsureCapacity(count_ + 1);
    storage_[std::size_t(count_)] = gfx::Rgb::FromColor(color);
    ++count_;
    sorted_ = false;
    TableChanged();
    return count_ - 1;
}

int TGIFColorMap::FindColor(gfx::Color color) const {
    const gfx::Rgb wanted = gfx::Rgb::FromColor(color);
    if (sorted_) {
        for (int i = 0; i < count_; ++i)
            if (storage_[std::size_t(i)] == wanted) return i;
    } else {
        for (int i = count_ - 1; i >= 0; --i)
            if (storage_[std::size_t(i)] == wanted) return i;
    }
    return -1;
}

int TGIFColorMap::AppendUniqueColor(gfx::Color color) {
    const int found = FindColor(color);
    return found >= 0 ? found : AppendColor(color);
}

void TGIFColorMap::RemoveColor(int index) {
    if (index < 0 || index >= count_) throw GIFException(msg::InvalidColorIndex);
    std::copy(storage_.begin() + index + 1, storage_.begin() + count_, storage_.begin() + index);
    --count_;
    sorted_ = false;
    TableChanged();
}

gfx::Color TGIFColorMap::ColorAt(int index) {
    if (index < 0 || index >= count_) {
        ReportWarning(msg::InvalidColorIndex);
        if (count_ == 0) throw GIFException(msg::ColorTableEmpty);
        index = 0;
    }
    return storage_[std::size_t(index)].ToColor();
}

void TGIFColorMap::EnsureCapacity(int count) {
    if (count < Capacity()) return;
    int capacity = count <= 16 ? 16 : (count + 31) / 32 * 32;
    capacity = std::min(capacity, kMaxColors);
    storage_.resize(std::size_t(capacity));
}

void TGIFColorMap::Clear() {
    storage_.clear();
    storage_.shrink_to_fit();
    count_ = 0;
    sorted_ = false;
}

void TGIFColorMap::Assign(const TGIFColorMap& source) {
    if (&source == this) return;
    storage_ = source.storage_;
    count_ = source.count_;
    sorted_ = source.sorted_;
    TableChanged();
}

void TGIFColorMap::WriteTable(std::ostream& stream, int bits) const {
    if (count_ == 0) return;
    const int entries = std::max(count_, 1 << std::clamp(bits, 0, 8));
    std::vector<char> bytes(std::size_t(entries) * 3, 0);
    for (int i = 0; i < count_; ++i) {
        const gfx::Rgb& c = storage_[std::size_t(i)];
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
    Clear();
    if (colors.size() > std::size_t(kMaxColors)) throw GIFException(msg::ColorTableOverflow);
    if (colors.empty()) return;
    EnsureCapacity(int(colors.size()));
    std::copy(colors.begin(), colors.end(), storage_.begin());
    count_ = int(colors.size());
    TableChanged();
}

void TGIFColorMap::FromPalette(const gfx::Palette& palette) { Load(palette.Entries()); }

void TGIFColorMap::FromRgbQuads(std::span<const std::uint8_t> quads, int count) {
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
    if (bitmapColors.empty()) TableChanged();
}

// Global table: used by every frame whose local table is empty.

void TGIFGlobalColorMap::ReportWarning(const std::string& message) { header_.ReportWarning(message); }

namespace {

template <class Frames, class Visit>
void ForFramesUsing(Frames& frames, const TGIFColorMap& table, Visit visit) {
    for (int i = 0; i < frames.Count(); ++i)
        if (&frames[i].ActiveTable() == &table) visit(frames[i]);
}

void CountInto(std::vector<TUsageRecord>& records, std::span<const std::uint8_t> pixels) {
    for (std::uint8_t p : pixels)
        if (p < records.size()) ++records[p].count;
}

std::vector<TUsageRecord> EmptyRecords(int count) {
    std::vector<TUsageRecord> records(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) records[std::size_t(i)].index = i;
    return records;
}

void Remap(TGIFSubImage& frame, std::span<const std::uint8_t, 256> translation) {
    for (std::uint8_t& p : frame.Data()) p = translation[p];
    if (frame.Transparent() && frame.GraphicControlExtension())
        frame.GraphicControlExtension()->SetTransparentIndex(translation[std::uint8_t(frame.TransparentIndex())]);
}

}  // namespace

std::vector<TUsageRecord> TGIFGlobalColorMap::CountUsage() const {
    std::vector<TUsageRecord> records = EmptyRecords(Count());
    if (TGIFImage* image = header_.Image())
        ForFramesUsing(image->Images(), *this, [&](TGIFSubImage& f) { CountInto(records, f.Data()); });
    return records;
}

void TGIFGlobalColorMap::RemapPixels(std::span<const std::uint8_t, 256> translation) {
    if (TGIFImage* image = header_.Image())
        ForFramesUsing(image->Images(), *this, [&](TGIFSubImage& f) { Remap(f, translation); });
}

void TGIFGlobalColorMap::TableChanged() {
    if (TGIFImage* image = header_.Image()) image->NotifyChanged();
}

// Local table: used by its own frame only.

void TGIFLocalColorMap::ReportWarning(const std::string& message) { frame_.ReportWarning(message); }

std::vector<TUsageRecord> TGIFLocalColorMap::CountUsage() const {
    std::vector<TUsageRecord> records = EmptyRecords(Count());
    CountInto(records, frame_.Data());
    return records;
}

void TGIFLocalColorMap::RemapPixels(std::span<const std::uint8_t, 256> translation) { Remap(frame_, translation); }

void TGIFLocalColorMap::TableChanged() {
    if (TGIFImage* image = frame_.Image()) image->NotifyChanged();
}

}  // namespace gif
