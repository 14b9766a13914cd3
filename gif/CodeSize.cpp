#include "gif/CodeSize.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "gif/ColorMap.h"
#include "gif/FrameDeltas.h"
#include "gif/GIFImage.h"

namespace gif {

int CodeBitsFor(std::span<const std::uint8_t> pixels, int tableBits) {
    if (pixels.empty()) return tableBits;
    // A plain maximum, which the compiler takes in vector registers.
    std::uint8_t highest = 0;
    for (const std::uint8_t p : pixels) highest = std::max(highest, p);
    return std::min(tableBits, IndexBits(int(highest) + 1));
}

namespace {

// Where a frame's transparent pixels go: the lowest index the frame does not show,
// where that is below the one they have.
int NarrowedIndex(const ByteSet& shown, int transparent) {
    int free = 0;
    while (free < transparent && shown[std::size_t(free)]) ++free;
    return free;
}

}  // namespace

int NarrowTransparentIndex(const ByteSet& shown, int transparent) {
    const int free = NarrowedIndex(shown, transparent);
    int highestShown = -1;
    for (int i = 255; i >= 0 && highestShown < 0; --i)
        if (shown[std::size_t(i)]) highestShown = i;
    if (free >= transparent || IndexBits(std::max(free, highestShown) + 1) >= IndexBits(transparent + 1))
        return transparent;
    return free;
}

void NarrowTransparentIndex(TGIFSubImage& frame) {
    TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    if (frame.IsEmpty() || !frame.Transparent() || !control) return;
    const int transparent = frame.TransparentIndex();
    // Byte flags, not bits: runs of one value would wait on each other's bit updates.
    std::array<std::uint8_t, 256> seen{};
    for (std::uint8_t p : frame.Data()) seen[p] = 1;
    ByteSet used;
    for (std::size_t v = 0; v < 256; ++v) used[v] = seen[v] != 0;
    used.reset(std::size_t(transparent));

    const int narrowed = NarrowTransparentIndex(used, transparent);
    if (narrowed == transparent) return;
    const auto from = std::uint8_t(transparent), to = std::uint8_t(narrowed);
    for (std::uint8_t& p : frame.Data()) p = p == from ? to : p;
    control->SetTransparentIndex(narrowed);
    frame.DropBitmap();
}

namespace {

// The bits the frame's codes start from, times its pixels: what a wider start costs.
std::size_t CodeCost(const FrameUse& use, const Translation& translation, int entries, int tableBits) {
    ByteSet shown;
    int highest = -1;
    for (int v = 0; v < entries; ++v)
        if (use.shown[std::size_t(v)]) {
            const int to = translation[std::size_t(v)];
            shown.set(std::size_t(to));
            highest = std::max(highest, to);
        }
    if (use.transparent >= 0) highest = std::max(highest, NarrowedIndex(shown, translation[std::size_t(use.transparent)]));
    const int bits = std::max(2, std::min(tableBits, IndexBits(highest + 1)));
    return std::size_t(bits) * use.pixels;
}

// The shown colours in the order that lets frames start narrow soonest: each next colour
// is the one that brings the frames still waiting for it furthest, a frame's pixels
// shared out among the colours it still waits for (ties: the order of `usual`). Then
// the entries no frame shows, in the order of `usual`.
std::vector<int> CompletingOrder(std::span<const FrameUse> uses, const std::vector<int>& usual) {
    std::vector<std::vector<std::size_t>> framesShowing(usual.size());
    std::vector<std::size_t> waiting(uses.size());
    for (std::size_t f = 0; f < uses.size(); ++f) {
        waiting[f] = uses[f].shown.count();
        for (std::size_t v = 0; v < usual.size(); ++v)
            if (uses[f].shown[v]) framesShowing[v].push_back(f);
    }
    std::vector<int> order;
    std::vector<bool> placed(usual.size(), false);
    for (;;) {
        int best = -1;
        double bestGain = 0;
        for (const int v : usual) {
            if (placed[std::size_t(v)] || framesShowing[std::size_t(v)].empty()) continue;
            double gain = 0;
            for (const std::size_t f : framesShowing[std::size_t(v)]) gain += double(uses[f].pixels) / double(waiting[f]);
            if (best < 0 || gain > bestGain) {
                best = v;
                bestGain = gain;
            }
        }
        if (best < 0) break;
        placed[std::size_t(best)] = true;
        order.push_back(best);
        for (const std::size_t f : framesShowing[std::size_t(best)]) --waiting[f];
    }
    for (const int v : usual)
        if (!placed[std::size_t(v)]) order.push_back(v);
    return order;
}

}  // namespace

bool OrderGlobalTableForNarrowCodes(TGIFImage& image) {
    TGIFColorMap& table = image.GlobalColorMap();
    const int count = table.Count();
    if (count <= 2) return false;
    std::vector<FrameUse> uses;
    ByteCounts pixels{};
    TGIFImageList& list = image.Images();
    for (int i = 0; i < list.Count(); ++i) {
        TGIFSubImage& frame = list[i];
        if (frame.IsEmpty() || &frame.ActiveTable() != &table) continue;
        const int transparent = frame.Transparent() ? frame.TransparentIndex() : -1;
        FrameUse use;
        use.pixels = frame.DataSize();
        const ByteCounts counts = CountBytes(frame.Data());
        // Pixels beyond the table would not be written; the frame is left as it is.
        if (std::any_of(counts.begin() + count, counts.end(), [](std::int64_t n) { return n > 0; })) return false;
        for (int v = 0; v < count; ++v) {
            if (counts[std::size_t(v)] == 0) continue;
            if (v == transparent) {
                use.transparent = v;
                continue;
            }
            use.shown.set(std::size_t(v));
            pixels[std::size_t(v)] += counts[std::size_t(v)];
        }
        uses.push_back(use);
    }
    const std::optional<Translation> translation = NarrowCodesOrder(uses, pixels, count, table.Bits());
    if (!translation) return false;
    table.RemapPixels(*translation);
    table.ReorderEntries(*translation);
    return true;
}

std::optional<Translation> NarrowCodesOrder(std::span<const FrameUse> uses, const ByteCounts& pixels, int count,
                                            int tableBits) {
    if (count <= 2) return std::nullopt;
    ByteCounts frames{};
    for (const FrameUse& use : uses)
        for (int v = 0; v < count; ++v) frames[std::size_t(v)] += use.shown[std::size_t(v)];

    const auto byFrames = [&](int a, int b) {
        const auto ka = std::size_t(a), kb = std::size_t(b);
        if ((frames[ka] > 0) != (frames[kb] > 0)) return frames[ka] > 0;
        if (frames[ka] == 0) return false;  // entries no frame shows keep their order
        if (frames[ka] != frames[kb]) return frames[ka] > frames[kb];
        return pixels[ka] > pixels[kb];
    };
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), byFrames);

    Translation identity{};
    std::iota(identity.begin(), identity.end(), std::uint8_t(0));
    const auto costOf = [&](const Translation& translation) {
        std::size_t cost = 0;
        for (const FrameUse& use : uses) cost += CodeCost(use, translation, count, tableBits);
        return cost;
    };
    const auto translationOf = [&](const std::vector<int>& colours) {
        Translation translation = identity;
        for (int i = 0; i < count; ++i) translation[std::size_t(colours[std::size_t(i)])] = std::uint8_t(i);
        return translation;
    };
    // The cheaper of the two orders, where it is cheaper than the table as it is.
    Translation translation = translationOf(order);
    std::size_t cost = costOf(translation);
    const std::vector<int> completing = CompletingOrder(uses, order);
    const Translation completingTranslation = translationOf(completing);
    if (const std::size_t completingCost = costOf(completingTranslation); completingCost < cost) {
        translation = completingTranslation;
        cost = completingCost;
    }
    if (cost >= costOf(identity)) return std::nullopt;
    return translation;
}

}  // namespace gif
