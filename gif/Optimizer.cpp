// Making animations small: one global colour table, unchanged pixels made
// transparent, frames cut to what changed, empty frames removed.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "gif/CodeGuide.h"
#include "gif/CodeSize.h"
#include "gif/FrameDeltas.h"
#include "gif/GIFImage.h"

namespace gif {
namespace {

constexpr std::int64_t kCountLimit = std::numeric_limits<std::int32_t>::max();
constexpr int kUnassigned = 256;

std::uint32_t ColorKey(const gfx::Rgb& c) { return c.ToColor(); }

int ColorSum(std::uint32_t key) { return gfx::RedOf(key) + gfx::GreenOf(key) + gfx::BlueOf(key); }

// One entry of a table being unified.
struct HistogramRecord {
    std::int64_t count = 0;
    int oldIndex = 0;
    int newIndex = kUnassigned;
    std::uint32_t key = 0;
    // The record that absorbed this one when both held the same colour.
    HistogramRecord* mergedInto = nullptr;
};

// How often every entry of one colour table is used by the frames counted into it.
class THistogram {
public:
    explicit THistogram(const TGIFColorMap& table) : records_(std::size_t(table.Count())) {
        for (int i = 0; i < table.Count(); ++i) {
            records_[std::size_t(i)].oldIndex = i;
            records_[std::size_t(i)].key = ColorKey(table.Entries()[std::size_t(i)]);
        }
    }

    // Whether the table holds the same colours in the same order as the one counted here.
    bool Matches(const TGIFColorMap& table) const {
        if (std::size_t(table.Count()) != records_.size()) return false;
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (records_[i].key != ColorKey(table.Entries()[i])) return false;
        return true;
    }

    bool HasFrames() const { return !frames_.empty(); }
    struct CountedFrame {
        TGIFSubImage* frame;
        ByteSet shown;  // the values its pixels hold after counting
    };
    const std::vector<CountedFrame>& Frames() const { return frames_; }
    std::vector<HistogramRecord*>& Used() { return used_; }

    // Counts the frame's pixels; transparent pixels are not counted. Returns whether the
    // frame shows its transparent colour anywhere.
    bool Count(TGIFSubImage& frame, FrameByteCounter& counter) {
        ByteCounts counts = counter.Count(frame.Data());
        ByteSet shown;
        for (std::size_t v = 0; v < 256; ++v) shown[v] = counts[v] > 0;
        const bool transparent = frame.Transparent();
        const int transparentIndex = transparent ? frame.TransparentIndex() : -1;
        bool transparentUsed = false;
        if (transparent) {
            transparentUsed = counts[std::size_t(transparentIndex)] > 0;
            counts[std::size_t(transparentIndex)] = 0;
        }
        if (NeedsCarefulCount(counts)) {
            transparentUsed = CountCarefully(frame, transparentIndex);
            // Pixels may have changed; 0 may be new among them.
            counter.Forget();
            shown.set(0);
        } else {
            for (std::size_t i = 0; i < records_.size(); ++i) records_[i].count += counts[i];
        }
        frames_.push_back({&frame, shown});

        if (transparent && !transparentUsed) {
            TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
            control->SetTransparentIndex(0);
            control->SetTransparent(false);
        }
        return transparentUsed;
    }

    // The used entries, most used first.
    void SortAndCut() {
        used_.clear();
        for (HistogramRecord& r : records_)
            if (r.count > 0) used_.push_back(&r);
        std::stable_sort(used_.begin(), used_.end(),
                         [](const HistogramRecord* a, const HistogramRecord* b) { return a->count > b->count; });
    }

    Translation TranslationOf() const {
        Translation translation{};
        for (const HistogramRecord* r : used_) translation[std::size_t(r->oldIndex)] = std::uint8_t(r->newIndex);
        return translation;
    }

private:
    // Pixels outside the table, or a count that would pass its limit, need the pixel-by-pixel rule.
    bool NeedsCarefulCount(const std::array<std::int64_t, 256>& counts) const {
        for (std::size_t v = records_.size(); v < 256; ++v)
            if (counts[v] > 0) return true;
        for (std::size_t v = 0; v < records_.size(); ++v)
            if (records_[v].count + counts[v] >= kCountLimit) return true;
        return false;
    }

    bool CountCarefully(TGIFSubImage& frame, int transparentIndex) {
        bool transparentUsed = false;
        for (std::uint8_t& p : frame.Data()) {
            if (p == transparentIndex) {
                transparentUsed = true;
                continue;
            }
            if (p >= records_.size()) {
                p = 0;
                frame.ReportWarning(msg::ColorNotInTable);
            }
            HistogramRecord& record = records_[p];
            if (record.count >= kCountLimit) break;
            ++record.count;
        }
        return transparentUsed;
    }

    std::vector<HistogramRecord> records_;
    std::vector<HistogramRecord*> used_;
    std::vector<CountedFrame> frames_;
};

// Builds one table for all frames of an image and rewrites their pixels to it.
class TColorMapOptimizer {
public:
    explicit TColorMapOptimizer(TGIFImage& image) : image_(image) {}

    void Optimize() {
        CountUsage();
        for (auto& histogram : histograms_) histogram->SortAndCut();
        CombineRecords();
        MergeEqualColors();
        ChooseColors();
        InstallTable();
        RemapFrames();
    }

private:
    void CountUsage() {
        TGIFImageList& frames = image_.Images();
        if (image_.GlobalColorMap().Count() > 0) {
            auto global = std::make_unique<THistogram>(image_.GlobalColorMap());
            for (int i = 0; i < frames.Count(); ++i)
                if (!frames[i].IsEmpty() && frames[i].ColorMap().Count() == 0) CountFrame(*global, frames[i]);
            if (global->HasFrames()) histograms_.push_back(std::move(global));
        }
        // Grabs reduced to a fixed palette come with equal tables, one after the other; such
        // frames share a histogram, as their colours would be merged in the end anyway.
        THistogram* last = nullptr;
        for (int i = 0; i < frames.Count(); ++i) {
            TGIFSubImage& frame = frames[i];
            if (frame.IsEmpty() || frame.ColorMap().Count() == 0) continue;
            if (!last || !last->Matches(frame.ColorMap())) {
                histograms_.push_back(std::make_unique<THistogram>(frame.ColorMap()));
                last = histograms_.back().get();
            }
            CountFrame(*last, frame);
        }
    }

    void CountFrame(THistogram& histogram, TGIFSubImage& frame) {
        if (histogram.Count(frame, counter_)) transparencyNeeded_ = true;
    }

    void CombineRecords() {
        for (auto& histogram : histograms_)
            combined_.insert(combined_.end(), histogram->Used().begin(), histogram->Used().end());
    }

    // Equal colours from different tables become one record holding their total use.
    void MergeEqualColors() {
        std::stable_sort(combined_.begin(), combined_.end(),
                         [](const HistogramRecord* a, const HistogramRecord* b) { return a->key > b->key; });
        HistogramRecord* current = nullptr;
        for (HistogramRecord* r : combined_) {
            if (current && r->key == current->key) {
                current->count += r->count;
                r->count = 0;
                r->mergedInto = current;
            } else {
                current = r;
            }
        }
    }

    void ChooseColors() {
        std::stable_sort(combined_.begin(), combined_.end(),
                         [](const HistogramRecord* a, const HistogramRecord* b) { return a->count > b->count; });
        const int limit = transparencyNeeded_ ? 255 : 256;
        finalCount_ = 0;
        while (finalCount_ < int(combined_.size()) && finalCount_ < limit && combined_[std::size_t(finalCount_)]->count > 0)
            ++finalCount_;
        for (int i = 0; i < finalCount_; ++i) {
            HistogramRecord& r = *combined_[std::size_t(i)];
            r.newIndex = i;
            newTable_[std::size_t(i)] = gfx::Rgb::FromColor(r.key);
        }
        // Used colours that did not fit go to the kept colour of the nearest brightness sum.
        for (std::size_t i = std::size_t(finalCount_); i < combined_.size(); ++i)
            if (combined_[i]->count > 0) combined_[i]->newIndex = NearestKept(combined_[i]->key);
        for (std::size_t i = std::size_t(finalCount_); i < combined_.size(); ++i)
            if (combined_[i]->mergedInto) combined_[i]->newIndex = combined_[i]->mergedInto->newIndex;

        if (transparencyNeeded_) {
            transparentIndex_ = finalCount_;
            newTable_[std::size_t(finalCount_)] = {0, 0, 0};
            ++finalCount_;
        }
    }

    int NearestKept(std::uint32_t key) const {
        const int sum = ColorSum(key);
        int best = 0;
        int bestDistance = 765;
        for (int i = 0; i < finalCount_; ++i) {
            const int distance = std::abs(sum - ColorSum(combined_[std::size_t(i)]->key));
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }

    void InstallTable() {
        TGIFImageList& frames = image_.Images();
        for (int i = 0; i < frames.Count(); ++i) frames[i].ColorMap().Clear();
        TGIFColorMap& global = image_.GlobalColorMap();
        global.FromRgbTriples(newTable_, finalCount_);
        global.SetSorted(true);
    }

    void RemapFrames() {
        FrameRemapper remapper;
        for (auto& histogram : histograms_) {
            const Translation translation = histogram->TranslationOf();
            for (const auto& [frame, shown] : histogram->Frames()) {
                Translation frameTranslation = translation;
                if (transparencyNeeded_ && frame->Transparent()) {
                    // Transparent pixels were not counted; they all go to the new transparent entry.
                    frameTranslation[std::size_t(frame->TransparentIndex())] = std::uint8_t(transparentIndex_);
                    frame->GraphicControlExtension()->SetTransparentIndex(transparentIndex_);
                }
                remapper.Remap(frame->Data(), frameTranslation, shown);
            }
        }
        TGIFImageList& frames = image_.Images();
        for (int i = 0; i < frames.Count(); ++i) frames[i].DropBitmap();
        image_.DropCachedBitmap();
    }

    TGIFImage& image_;
    FrameByteCounter counter_;
    std::vector<std::unique_ptr<THistogram>> histograms_;
    std::vector<HistogramRecord*> combined_;
    std::array<gfx::Rgb, 256> newTable_{};
    int finalCount_ = 0;
    bool transparencyNeeded_ = false;
    int transparentIndex_ = 0;
};

// What an index shows in a table, as a number that two indices share exactly when they
// show the same colour. Indices beyond the table only equal themselves in the same table.
using ColorKeys = std::array<std::uint32_t, 256>;

ColorKeys KeysOf(const TGIFColorMap& table, std::uint32_t tableTag) {
    ColorKeys keys{};
    for (int i = 0; i < 256; ++i)
        keys[std::size_t(i)] = i < table.Count() ? ColorKey(table.Entries()[std::size_t(i)])
                                                 : 0x01000000u | (tableTag << 8) | std::uint32_t(i);
    return keys;
}

// Whether two entries other than `except` hold the same colour.
bool HasDuplicateColors(const TGIFColorMap& table, int except) {
    std::vector<std::uint32_t> keys;
    for (int i = 0; i < table.Count(); ++i)
        if (i != except) keys.push_back(ColorKey(table.Entries()[std::size_t(i)]));
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

template <class Visit>
void ForFramesUsing(TGIFColorMap& table, Visit visit) {
    if (auto* local = dynamic_cast<TGIFLocalColorMap*>(&table)) {
        visit(local->Frame());
    } else if (auto* global = dynamic_cast<TGIFGlobalColorMap*>(&table)) {
        if (TGIFImage* image = global->Header().Image())
            for (int i = 0; i < image->Images().Count(); ++i)
                if (&image->Images()[i].ActiveTable() == &table) visit(image->Images()[i]);
    }
}

int DisposalOf(const TGIFSubImage& frame) {
    const TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    return control ? control->Disposal() : 0;
}

bool IntersectRect(const Rect& a, const Rect& b, Rect& result) {
    result = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return result.left < result.right && result.top < result.bottom;
}

// The overlapping rows of two frames, addressed in screen coordinates.
class Overlap {
public:
    Overlap(TGIFSubImage& frame, TGIFSubImage& previous, const Rect& area)
        : frame_(frame), previous_(previous), area_(area) {}

    const Rect& Area() const { return area_; }
    std::uint8_t* FrameAt(int x, int y) { return At(frame_, x, y); }
    std::uint8_t* PreviousAt(int x, int y) { return At(previous_, x, y); }
    bool PreviousShows(std::uint8_t index) {
        const std::size_t width = std::size_t(area_.right - area_.left);
        for (int y = area_.top; y < area_.bottom; ++y)
            if (std::memchr(PreviousAt(area_.left, y), index, width)) return true;
        return false;
    }

private:
    static std::uint8_t* At(TGIFSubImage& f, int x, int y) {
        return f.Data().data() + std::size_t(y - f.Top()) * std::size_t(f.Width()) + std::size_t(x - f.Left());
    }

    TGIFSubImage& frame_;
    TGIFSubImage& previous_;
    Rect area_;
};

// The first byte other than `value` in [0, n), or n.
std::size_t FirstOther(const std::uint8_t* bytes, std::size_t n, std::uint8_t value) {
    const std::uint64_t pattern = 0x0101010101010101ull * value;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word != pattern) break;
    }
    while (i < n && bytes[i] == value) ++i;
    return i;
}

// One past the last byte other than `value` in [0, n), or 0.
std::size_t EndOfOthers(const std::uint8_t* bytes, std::size_t n, std::uint8_t value) {
    const std::uint64_t pattern = 0x0101010101010101ull * value;
    std::size_t end = n;
    for (; end >= 8; end -= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + end - 8, 8);
        if (word != pattern) break;
    }
    while (end > 0 && bytes[end - 1] == value) --end;
    return end;
}

bool Uses(const TGIFSubImage& frame, int index) {
    return frame.DataSize() > 0 && std::memchr(frame.Data().data(), index, frame.DataSize()) != nullptr;
}

constexpr std::uint32_t kUnknownColor = 0xFFFFFFFF;

// The index of the table showing a colour, other than the transparent one.
class IndexOfColor {
public:
    IndexOfColor(const TGIFColorMap& table, int transparent) {
        for (int i = table.Count() - 1; i >= 0; --i)
            if (i != transparent) byColor_.emplace_back(ColorKey(table.Entries()[std::size_t(i)]), i);
        std::stable_sort(byColor_.begin(), byColor_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    }
    int operator()(std::uint32_t color) {
        if (color == lastColor_) return lastIndex_;
        auto it = std::lower_bound(byColor_.begin(), byColor_.end(), color, [](auto& e, std::uint32_t c) { return e.first < c; });
        lastColor_ = color;
        lastIndex_ = it != byColor_.end() && it->first == color ? it->second : -1;
        return lastIndex_;
    }

private:
    std::vector<std::pair<std::uint32_t, int>> byColor_;
    std::uint32_t lastColor_ = kUnknownColor;
    int lastIndex_ = -1;
};

// Pixels of one frame chosen with a guide that follows the coder.
class GuidedPixels {
public:
    void Start(int bits, std::size_t size) {
        guide_.Start(bits);
        pixels_.resize(size);
    }
    // Adds a row at `at`: pixel x prefers preferred[x]; other(x) is the other value it may take, or -1.
    template <class Other>
    void AddRow(const std::uint8_t* preferred, int width, Other other, std::size_t at) {
        std::uint8_t* out = pixels_.data() + at;
        int x = 0;
        while (x < width) {
            const std::uint8_t v = preferred[x];
            // Within a run the current string can take in, nothing needs to be looked up.
            if (const int room = guide_.RoomFor(v); room > 0) {
                const int n = int(FirstOther(preferred + x, std::size_t(std::min(room, width - x)), v));
                guide_.ExtendRun(n);
                std::memset(out + x, v, std::size_t(n));
                x += n;
            } else {
                out[x] = guide_.Choose(v, other(x));
                ++x;
            }
        }
    }
    long Codes() const { return guide_.Codes(); }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

private:
    LzwCodeGuide guide_;
    std::vector<std::uint8_t> pixels_;
};

// Whether one way of writing a frame is so far behind the other that it cannot catch up.
bool FarBehind(long codes, long otherCodes) { return codes > otherCodes + otherCodes / 4 + 64; }

// A transparent pixel over a colour the frame's table also holds can be written as
// either; pick, pixel by pixel, what the coder stores more cheaply. Follows the screen
// frame by frame (disposal included) to know the colour under every pixel.
void ChooseCheaperTransparentPixels(TGIFImage& image) {
    const int width = image.Width(), height = image.Height();
    std::vector<std::uint32_t> screen(std::size_t(width) * std::size_t(height), kUnknownColor);
    TGIFImageList& frames = image.Images();
    const int imageBits = image.ImageBits();
    // Keeping transparency suits a few changed pixels; showing the colour again suits a
    // frame that changed almost everywhere. Both are followed row by row until one is
    // clearly behind; the cheaper one is kept.
    GuidedPixels keep, show;
    std::vector<int> under;
    std::vector<std::uint8_t> showFirst;
    for (int k = 0; k < frames.Count(); ++k) {
        TGIFSubImage& frame = frames[k];
        if (frame.IsEmpty()) continue;
        const int disposal = DisposalOf(frame);
        std::vector<std::uint32_t> beforeFrame;
        if (disposal == 3) beforeFrame = screen;

        const TGIFColorMap& table = frame.ActiveTable();
        const ColorKeys keys = KeysOf(table, 1);
        const bool transparent = frame.Transparent();
        const int t = transparent ? frame.TransparentIndex() : -1;
        const int right = std::min(frame.Left() + frame.Width(), width);
        const int bottom = std::min(frame.Top() + frame.Height(), height);
        const bool choose = transparent && !frame.Interlaced() && right - frame.Left() == frame.Width() &&
                            bottom - frame.Top() == frame.Height();
        if (choose) {
            IndexOfColor indexOf(table, t);
            const int bits = frame.ColorMap().Count() > 0 ? frame.FrameBits() : imageBits;
            const int w = frame.Width();
            keep.Start(bits, frame.DataSize());
            show.Start(bits, frame.DataSize());
            bool keepGoing = true, showGoing = true;
            under.resize(std::size_t(w));
            showFirst.resize(std::size_t(w));
            for (int y = 0; y < frame.Height(); ++y) {
                const std::size_t at = std::size_t(y) * std::size_t(w);
                const std::uint8_t* row = frame.Data().data() + at;
                const std::uint32_t* shown = screen.data() + std::size_t(frame.Top() + y) * std::size_t(width) + frame.Left();
                auto underAt = [&](int x) { return shown[x] != kUnknownColor ? indexOf(shown[x]) : -1; };
                if (showGoing) {
                    for (int x = 0; x < w; ++x) {
                        under[std::size_t(x)] = row[x] == t ? underAt(x) : -1;
                        showFirst[std::size_t(x)] = under[std::size_t(x)] >= 0 ? std::uint8_t(under[std::size_t(x)]) : row[x];
                    }
                    show.AddRow(showFirst.data(), w, [&](int x) { return under[std::size_t(x)] >= 0 ? t : -1; }, at);
                    if (keepGoing) keep.AddRow(row, w, [&](int x) { return under[std::size_t(x)]; }, at);
                } else {
                    keep.AddRow(row, w, [&](int x) { return row[x] == t ? underAt(x) : -1; }, at);
                }
                if (keepGoing && showGoing) {
                    keepGoing = !FarBehind(keep.Codes(), show.Codes());
                    showGoing = !FarBehind(show.Codes(), keep.Codes());
                }
            }
            const bool showAgain = showGoing && (!keepGoing || show.Codes() < keep.Codes());
            const auto& best = showAgain ? show.Pixels() : keep.Pixels();
            std::copy(best.begin(), best.end(), frame.Data().begin());
        }
        for (int y = frame.Top(); y < bottom; ++y) {
            const std::uint8_t* row = frame.Data().data() + std::size_t(y - frame.Top()) * std::size_t(frame.Width());
            std::uint32_t* shown = screen.data() + std::size_t(y) * std::size_t(width);
            for (int x = frame.Left(); x < right; ++x)
                if (row[x - frame.Left()] != t) shown[x] = keys[row[x - frame.Left()]];
        }
        if (disposal == 2) {
            for (int y = frame.Top(); y < bottom; ++y)
                std::fill_n(screen.data() + std::size_t(y) * std::size_t(width) + frame.Left(), right - frame.Left(),
                            kUnknownColor);
        } else if (disposal == 3) {
            screen = std::move(beforeFrame);
        }
    }
}

}  // namespace

// Colour tables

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
        ForFramesUsing(*this, [&](TGIFSubImage& frame) {
            if (frame.Transparent() && translation[std::size_t(frame.TransparentIndex())] >= count)
                frame.GraphicControlExtension()->SetTransparent(false);
        });
    RemapPixels(translation);
    FromRgbTriples(reordered, count);
    SetSorted(true);
    TableChanged();
}

void TGIFGlobalColorMap::SortByUse() {
    TGIFImage* image = header_.Image();
    if (!image || image->IsEmpty()) return;
    TGIFColorMap::SortByUse();
}

// Frames

bool TGIFSubImage::RoomForTransparent() const {
    const int local = colorMap_.Count();
    if (local > 0) return local < 256;
    const int global = Image()->GlobalColorMap().Count();
    return global >= 1 && global <= 255;
}

int TGIFSubImage::TransparentSlot() {
    if (colorMap_.Count() > 0) return colorMap_.AppendColor(gfx::kBlack);
    TGIFImageList& frames = Image()->Images();
    for (int i = 0; i < frames.Count(); ++i) {
        TGIFSubImage& other = frames[i];
        if (&other == this || !other.Transparent() || other.ColorMap().Count() > 0) continue;
        // Sharing is only safe when this frame does not show that index as a colour.
        if (!Uses(*this, other.TransparentIndex())) return other.TransparentIndex();
        break;
    }
    return Image()->GlobalColorMap().AppendColor(gfx::kBlack);
}

void TGIFSubImage::MaskAgainst(TGIFSubImage* previous) {
    if (IsEmpty() || !previous || previous->IsEmpty()) return;
    const int previousDisposal = DisposalOf(*previous);
    if (previousDisposal == 2 || previousDisposal == 3) return;
    Rect area;
    if (!IntersectRect(BoundsRect(), previous->BoundsRect(), area)) return;

    const bool wasTransparent = Transparent();
    bool pending = false;
    int transparent = 0;
    if (wasTransparent)
        transparent = TransparentIndex();
    else if (RoomForTransparent())
        pending = true;
    else
        return;
    const bool previousTransparent = previous->Transparent();
    const int previousIndex = previousTransparent ? previous->TransparentIndex() : -1;

    Overlap overlap(*this, *previous, area);
    const int width = area.right - area.left;
    int startX = area.left, startY = area.top;

    if (pending) {
        // The transparent entry is only taken once a pixel needs it.
        const ColorKeys mine = KeysOf(ActiveTable(), 1);
        const ColorKeys theirs = KeysOf(previous->ActiveTable(), &previous->ActiveTable() == &ActiveTable() ? 1 : 2);
        bool found = false;
        for (int y = area.top; y < area.bottom && !found; ++y) {
            const std::uint8_t* f = overlap.FrameAt(area.left, y);
            const std::uint8_t* g = overlap.PreviousAt(area.left, y);
            for (int x = 0; x < width; ++x) {
                if (g[x] == previousIndex) continue;
                if (mine[f[x]] == theirs[g[x]]) {
                    startX = area.left + x;
                    startY = y;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            bitmap_.reset();
            return;
        }
        transparent = TransparentSlot();
    }

    // Colours are compared in the tables as they are now, after the slot was taken.
    const TGIFColorMap& myTable = ActiveTable();
    const auto t = std::uint8_t(transparent);
    const bool sameTable = &previous->ActiveTable() == &myTable;
    // Equal indices show equal colours and nothing else does, as long as the only
    // entry that may repeat a colour is the transparent one and the previous frame
    // does not show that entry here.
    const bool previousHidesSlot = previousTransparent && previousIndex == transparent;
    if (sameTable && !HasDuplicateColors(myTable, transparent) &&
        (previousHidesSlot || !overlap.PreviousShows(t))) {
        // Equal indices, and only they, show equal colours.
        for (int y = startY; y < area.bottom; ++y) {
            const int x0 = y == startY ? startX : area.left;
            std::uint8_t* f = overlap.FrameAt(x0, y);
            const std::uint8_t* g = overlap.PreviousAt(x0, y);
            const int n = area.right - x0;
            if (previousTransparent) {
                const auto s = std::uint8_t(previousIndex);
                for (int x = 0; x < n; ++x) f[x] = (f[x] == g[x] && g[x] != s) ? t : f[x];
            } else {
                for (int x = 0; x < n; ++x) f[x] = f[x] == g[x] ? t : f[x];
            }
        }
    } else {
        const ColorKeys mine = KeysOf(myTable, 1);
        const ColorKeys theirs = KeysOf(previous->ActiveTable(), sameTable ? 1 : 2);
        for (int y = startY; y < area.bottom; ++y) {
            const int x0 = y == startY ? startX : area.left;
            std::uint8_t* f = overlap.FrameAt(x0, y);
            const std::uint8_t* g = overlap.PreviousAt(x0, y);
            for (int x = 0; x < area.right - x0; ++x) {
                if (f[x] == t || g[x] == previousIndex) continue;
                if (mine[f[x]] == theirs[g[x]]) f[x] = t;
            }
        }
    }

    if (!wasTransparent) {
        TGIFGraphicControlExtension* control = GraphicControlExtension();
        if (!control) control = &AddExtension<TGIFGraphicControlExtension>();
        control->SetTransparent(true);
        control->SetTransparentIndex(transparent);
    }
    bitmap_.reset();
}

void TGIFSubImage::TrimFrame() {
    if (IsEmpty() || !Transparent()) return;
    const auto t = std::uint8_t(TransparentIndex());
    const std::size_t width = width_;
    // The box around every pixel that is not transparent: the same cut as taking whole
    // transparent columns off the sides and then whole rows off the top and bottom.
    std::size_t left = width, right = 0;
    int top = -1, bottom = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = pixels_.data() + std::size_t(y) * width;
        const std::size_t first = FirstOther(row, width, t);
        if (first == width) continue;
        left = std::min(left, first);
        right = std::max(right, EndOfOthers(row, width, t));
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) {
        Clear();
        return;
    }
    const std::size_t newWidth = right - left;
    const int newHeight = bottom - top + 1;
    if (newWidth == width && newHeight == height_) return;

    std::vector<std::uint8_t> cropped(newWidth * std::size_t(newHeight));
    for (int y = 0; y < newHeight; ++y)
        std::memcpy(cropped.data() + std::size_t(y) * newWidth,
                    pixels_.data() + std::size_t(top + y) * width + left, newWidth);
    pixels_ = std::move(cropped);
    left_ = std::uint16_t(left_ + left);
    top_ = std::uint16_t(top_ + top);
    width_ = std::uint16_t(newWidth);
    height_ = std::uint16_t(newHeight);
    bitmap_.reset();
}

// Image

void TGIFImage::UnifyColorTables() { TColorMapOptimizer(*this).Optimize(); }

namespace {

// Reports "Optimizing..." against six steps per frame.
class CompactProgress {
public:
    CompactProgress(const std::function<void(int)>& report, int frames) : report_(report), total_(6 * frames) {}
    void Step() {
        ++done_;
        report_(std::min(100, (done_ * 200 + total_) / (2 * total_)));
    }

private:
    const std::function<void(int)>& report_;
    int total_;
    int done_ = 0;
};

bool IsNeedlessControl(const TGIFGraphicControlExtension& control, bool singleFrame) {
    return (control.Delay() == 0 || singleFrame) && !control.Transparent() && !control.UserInput() &&
           (control.Disposal() < 2 || singleFrame);
}

}  // namespace

void TGIFImage::CompactFrames(CompactOptions options, ReductionMethod reduction, DitherKind, int) {
    if (frames_.Empty()) return;
    const std::function<void(int)> report = [this](int percent) {
        Progress(ProgressStage::Running, percent, msg::Optimizing);
    };
    CompactProgress progress(report, frames_.Count());
    Progress(ProgressStage::Starting, 0, msg::Optimizing);
    try {
        if (options & compact::SortTables) {
            if (GlobalColorMap().Count() > 0) GlobalColorMap().SortByUse();
            for (int i = 0; i < frames_.Count(); ++i) {
                if (frames_[i].ColorMap().Count() > 0) frames_[i].ColorMap().SortByUse();
                progress.Step();
            }
        }

        if (options & compact::StripExtras) {
            for (int i = 0; i < frames_.Count(); ++i) {
                TGIFSubImage& frame = frames_[i];
                if (frame.Transparent() && !Uses(frame, frame.TransparentIndex()))
                    frame.GraphicControlExtension()->SetTransparent(false);
                progress.Step();
            }
            // Restoring is needless when the next frame paints over all of it. (That
            // frame must cover the whole restored area, and must not itself go back to
            // the picture before it, which would show the restored area again.)
            for (int i = 0; i + 1 < frames_.Count(); ++i) {
                TGIFGraphicControlExtension* control = frames_[i].GraphicControlExtension();
                TGIFSubImage& next = frames_[i + 1];
                if (!control || control->Disposal() < 2 || control->Disposal() > 3) continue;
                Rect common;
                if (!next.Transparent() && DisposalOf(next) != 3 &&
                    IntersectRect(frames_[i].BoundsRect(), next.BoundsRect(), common) &&
                    common == frames_[i].BoundsRect())
                    control->SetDisposal(0);
            }
        }

        if (options & compact::MaskUnchanged) {
            for (int k = frames_.Count() - 1; k >= 1; --k) {
                int p = k - 1;
                while (p > 0 && DisposalOf(frames_[p]) == 3) --p;
                frames_[k].MaskAgainst(&frames_[p]);
                progress.Step();
            }
        }

        if (options & compact::TrimBorders) {
            for (int k = frames_.Count() - 1; k >= 0; --k) {
                TGIFSubImage& frame = frames_[k];
                if (!frame.IsEmpty() && frame.Transparent()) {
                    const TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
                    const std::uint16_t delay = control ? control->Delay() : 0;
                    frame.TrimFrame();
                    if (frame.IsEmpty()) {
                        // The time the removed frame stayed on screen goes to the frame before it.
                        if (k > 0)
                            if (TGIFGraphicControlExtension* before = frames_[k - 1].GraphicControlExtension())
                                before->SetDelay(std::uint16_t(before->Delay() + delay));
                        frames_.Delete(k);
                    }
                }
                progress.Step();
            }
        }

        if (options & compact::MaskUnchanged) ChooseCheaperTransparentPixels(*this);
        if (options & (compact::MaskUnchanged | compact::TrimBorders))
            for (int k = 0; k < frames_.Count(); ++k) NarrowTransparentIndex(frames_[k]);

        if (options & compact::StripExtras) {
            for (int k = frames_.Count() - 1; k >= 0; --k) {
                TGIFSubImage& frame = frames_[k];
                TGIFExtensionList& extensions = frame.Extensions();
                const bool singleFrame = frames_.Count() == 1;
                for (int e = extensions.Count() - 1; e >= 0; --e) {
                    TGIFExtension& extension = extensions[e];
                    const bool foreign = dynamic_cast<TGIFCommentExtension*>(&extension) ||
                                         dynamic_cast<TGIFTextExtension*>(&extension) ||
                                         dynamic_cast<TGIFUnknownAppExtension*>(&extension);
                    const bool misplacedLoop =
                        dynamic_cast<TGIFAppExtNSLoop*>(&extension) && (k > 0 || singleFrame);
                    auto* control = dynamic_cast<TGIFGraphicControlExtension*>(&extension);
                    if (foreign || misplacedLoop || (control && IsNeedlessControl(*control, singleFrame)))
                        extensions.Delete(e);
                }
                if (frame.IsEmpty() && extensions.Empty()) frames_.Delete(k);
            }
            progress.Step();
        }

        if (!(options & compact::StripExtras) && (options & compact::RequantizeColors) &&
            reduction == ReductionMethod::FixedPalette)
            throw GIFException(msg::InvalidReduction);
    } catch (...) {
        Progress(ProgressStage::Ending, 0, msg::Optimizing);
        throw;
    }
    cachedBitmap_.reset();
    Progress(ProgressStage::Ending, 100, msg::Optimizing);
}

}  // namespace gif
