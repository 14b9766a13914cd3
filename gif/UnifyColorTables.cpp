// One global colour table for all frames of an image: every table's use is counted,
// equal colours merged, the most used kept, and the frames' pixels rewritten to it.
#include <algorithm>
#include <array>
#include <limits>

#include "gif/ColorKeys.h"
#include "gif/FrameDeltas.h"
#include "gif/GIFImage.h"

namespace gif {
namespace {

constexpr std::int64_t kCountLimit = std::numeric_limits<std::int32_t>::max();
constexpr int kUnassigned = 256;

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

}  // namespace

void TGIFImage::UnifyColorTables() { TColorMapOptimizer(*this).Optimize(); }

}  // namespace gif
