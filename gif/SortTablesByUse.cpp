// Sorting a colour table by how often its entries are used, dropping unused ones.
#include <algorithm>
#include <array>

#include "gif/GIFImage.h"

namespace gif {
void TGIFColorMap::SortByUse() {
    if (Count() <= 1) return;
    SetSorted(true);
    std::vector<TUsageRecord> records = CountUsage();
    std::stable_sort(records.begin(), records.end(),
                     [](const TUsageRecord& a, const TUsageRecord& b) { return a.count > b.count; });
    bool inPlace = true;
    for (std::size_t i = 0; i < records.size(); ++i) inPlace = inPlace && records[i].index == int(i);
    if (inPlace) return;

    std::array<std::uint8_t, 256> translation{};
    std::vector<gfx::Rgb> reordered;
    for (std::size_t i = 0; i < records.size(); ++i) {
        translation[std::size_t(records[i].index)] = std::uint8_t(i);
        reordered.push_back(Entries()[std::size_t(records[i].index)]);
    }
    auto unused = std::find_if(records.begin(), records.end(), [](const TUsageRecord& r) { return r.count == 0; });
    const int count = int(unused - records.begin());
    // A transparent index that no pixel uses would fall off the shortened table and be
    // replaced by 0, hiding every pixel of colour 0; such a frame shows nothing
    // transparent, so it drops its transparency instead.
    if (count < int(records.size()))
        for (TGIFSubImage* frame : FramesUsing())
            if (frame->Transparent() && translation[std::size_t(frame->TransparentIndex())] >= count)
                frame->GraphicControlExtension()->SetTransparent(false);
    Reorder(translation, reordered, count);
    TableChanged();
}

void TGIFColorMap::Reorder(std::span<const std::uint8_t, 256> translation, std::span<const gfx::Rgb> reordered,
                           int count) {
    const bool sorted = Sorted();
    RemapPixels(translation);
    FromRgbTriples(reordered, count);
    SetSorted(sorted);
}

void TGIFColorMap::ReorderEntries(std::span<const std::uint8_t, 256> translation) {
    const bool sorted = Sorted();
    std::vector<gfx::Rgb> reordered(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i) reordered[translation[std::size_t(i)]] = Entries()[std::size_t(i)];
    FromRgbTriples(reordered, Count());
    SetSorted(sorted);
}

void TGIFGlobalColorMap::SortByUse() {
    TGIFImage* image = header_.Image();
    if (!image || image->IsEmpty()) return;
    TGIFColorMap::SortByUse();
}

}  // namespace gif
