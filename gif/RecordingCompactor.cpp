#include "gif/RecordingCompactor.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "gif/CodeSize.h"
#include "gif/ColorKeys.h"
#include "gif/CompactSteps.h"
#include "gif/FrameDeltas.h"
#include "gif/FrameImport.h"
#include "gif/GIFImage.h"
#include "gif/PixelScan.h"

namespace gif {
namespace {

// A colour's use is counted up to this when a recording is compacted as a whole; past
// it, the count is no longer what a whole pass would find.
constexpr std::int64_t kCountLimit = std::numeric_limits<std::int32_t>::max();

void Replace(std::span<std::uint8_t> pixels, std::uint8_t from, std::uint8_t to) {
    for (std::uint8_t& p : pixels) p = p == from ? to : p;
}

// Every value to itself.
constexpr Translation kSame = [] {
    Translation same{};
    for (std::size_t v = 0; v < 256; ++v) same[v] = std::uint8_t(v);
    return same;
}();

// Draws the frame's visible pixels into a picture of the whole screen.
void DrawInto(std::vector<std::uint8_t>& picture, int pictureWidth, const TGIFSubImage& frame, int transparent) {
    const int w = frame.Width();
    for (int y = 0; y < frame.Height(); ++y) {
        const std::uint8_t* row = frame.Data().data() + std::size_t(y) * std::size_t(w);
        std::uint8_t* to = picture.data() + std::size_t(frame.Top() + y) * std::size_t(pictureWidth) + frame.Left();
        for (int x = 0; x < w; ++x)
            if (row[x] != transparent) to[x] = row[x];
    }
}

}  // namespace

TRecordingCompactor::TRecordingCompactor(TGIFImage& image) : image_(image) {
    seenIndexOf_.fill(kUnseen);
    following_ = image.Images().Empty() && image.GlobalColorMap().Count() == 0;
}

bool TRecordingCompactor::Fits(const TGIFSubImage& frame) const {
    const TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    if (frame.IsEmpty() || frame.Left() != 0 || frame.Top() != 0 || frame.Interlaced() || frame.Transparent() ||
        !control || control->TransparentIndex() != 0 || !LeavesAreaAsItIs(control->Disposal()))
        return false;
    if (frame.Width() != image_.Width() || frame.Height() != image_.Height()) return false;
    if (done_ > 0 && (frame.Width() != width_ || frame.Height() != height_)) return false;
    const std::span<const gfx::Rgb> table = frame.ColorMap().Entries();
    if (table.empty()) return false;
    return done_ == 0 || std::equal(table.begin(), table.end(), recordedTable_.begin(), recordedTable_.end());
}

void TRecordingCompactor::TakeTable(const TGIFSubImage& first) {
    const std::span<const gfx::Rgb> table = first.ColorMap().Entries();
    recordedTable_.assign(table.begin(), table.end());
    recordedSorted_ = first.ColorMap().Sorted();
    width_ = first.Width();
    height_ = first.Height();
    // Pixels outside the table keep their value: the frame is then given back.
    std::iota(firstOfColor_.begin(), firstOfColor_.end(), std::uint8_t(0));
    for (std::size_t v = 1; v < recordedTable_.size(); ++v)
        for (std::size_t u = 0; u < v; ++u)
            if (ColorKey(recordedTable_[u]) == ColorKey(recordedTable_[v])) {
                firstOfColor_[v] = std::uint8_t(u);
                repeatsColors_ = true;
                break;
            }
}

bool TRecordingCompactor::TakeColors() {
    std::size_t newColors = 0;
    for (std::size_t v = 0; v < 256; ++v) {
        if (frameCounts_[v] == 0) continue;
        if (v >= recordedTable_.size()) return false;
        // A whole pass counts up to a limit; a recording that reaches it is left to one.
        if (frameCounts_[v] >= kCountLimit) return false;
        if (seenIndexOf_[v] == kUnseen)
            ++newColors;
        else if (counts_[std::size_t(seenIndexOf_[v])] + frameCounts_[v] >= kCountLimit)
            return false;
    }
    // The last entry stays free for transparency.
    if (counts_.size() + newColors > kTransparent) return false;

    for (std::size_t v = 0; v < 256; ++v) {
        if (frameCounts_[v] == 0) continue;
        if (seenIndexOf_[v] == kUnseen) {
            seenIndexOf_[v] = int(counts_.size());
            toSeen_[v] = std::uint8_t(counts_.size());
            recordedIndexOf_.push_back(std::uint8_t(v));
            counts_.push_back(0);
        }
        counts_[std::size_t(seenIndexOf_[v])] += frameCounts_[v];
    }
    if (newColors > 0) ShowSeenColors();
    return true;
}

// The colours seen so far, black up to the transparent entry: the frames can be shown
// and written at any time.
void TRecordingCompactor::ShowSeenColors() {
    std::vector<gfx::Rgb> table(256, gfx::Rgb::FromColor(gfx::kBlack));
    for (std::size_t s = 0; s < recordedIndexOf_.size(); ++s) table[s] = recordedTable_[recordedIndexOf_[s]];
    image_.GlobalColorMap().FromRgbTriples(table, 256);
}

void TRecordingCompactor::FrameAdded() {
    TGIFImageList& frames = image_.Images();
    while (following_ && done_ < frames.Count()) {
        TGIFSubImage& frame = frames[done_];
        if (!Fits(frame)) {
            GiveBack();
            return;
        }
        if (done_ == 0) TakeTable(frame);
        if (!Compact(frame)) {
            GiveBack();
            return;
        }
        ++done_;
    }
    if (following_) Rechoose(kRechoosesPerFrame);
}

void TRecordingCompactor::Either(const TGIFSubImage& frame, std::span<const std::uint8_t> before,
                                 const Translation& toSeen) {
    const int w = frame.Width();
    either_.resize(frame.DataSize());
    for (int y = 0; y < frame.Height(); ++y) {
        const std::size_t at = std::size_t(y) * std::size_t(w);
        const std::uint8_t* row = frame.Data().data() + at;
        const std::uint8_t* under = before.data() + std::size_t(frame.Top() + y) * std::size_t(width_) + frame.Left();
        std::uint8_t* instead = either_.data() + at;
        for (int x = 0; x < w; ++x) instead[x] = row[x] == kTransparent ? toSeen[under[x]] : row[x];
    }
}

long TRecordingCompactor::Choose(TGIFSubImage& frame, int bits) {
    // The coder's codes of single pixels are their values, so the transparent pixels take
    // the first value past the colours while they are chosen: within the bits, and the
    // choice is then the one the final table gets.
    const auto t = std::uint8_t(counts_.size());
    Replace(frame.Data(), kTransparent, t);
    const long most = chooser_.Choose(frame, either_, t, bits);
    Replace(frame.Data(), t, kTransparent);
    return most;
}

void TRecordingCompactor::ShowWhole(TGIFSubImage& frame) {
    std::vector<std::uint8_t> shown(frame.DataSize());
    std::transform(frame.Data().begin(), frame.Data().end(), shown.begin(),
                   [this](std::uint8_t p) { return toSeen_[p]; });
    current_ = frame.ExchangePixels(0, 0, width_, height_, std::move(shown));
}

bool TRecordingCompactor::Compact(TGIFSubImage& frame) {
    const bool first = done_ == 0;
    std::uint8_t* raw = frame.Data().data();
    const std::size_t w = std::size_t(width_);
    // Where the picture changed: the rows and columns the frame is cut to. Elsewhere
    // the recorded indices are those of the picture before, first of their colour.
    std::size_t left = w, right = 0;
    int top = 0, bottom = height_;
    if (!first) {
        top = -1;
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* now = raw + std::size_t(y) * w;
            const std::uint8_t* before = previous_.data() + std::size_t(y) * w;
            const std::size_t from = FirstDifference(now, before, w);
            if (from == w) continue;
            left = std::min(left, from);
            right = std::max(right, EndOfDifferences(now, before, w));
            if (top < 0) top = y;
            bottom = y + 1;
        }
        if (top < 0) top = bottom = 0;
    } else {
        left = 0;
        right = w;
    }
    const bool changed = bottom > top;
    const std::size_t boxWidth = changed ? right - left : 0;
    auto boxRow = [&](const std::uint8_t* picture, int y) { return picture + std::size_t(y) * w + left; };

    // The counts of the picture follow its changes.
    if (first) frameCounts_.fill(0);
    ByteTally added, taken;
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* now = raw + std::size_t(y) * w + left;
        if (repeatsColors_)
            for (std::size_t x = 0; x < boxWidth; ++x) now[x] = firstOfColor_[now[x]];
        added.Add(now, boxWidth);
        if (!first) taken.Add(boxRow(previous_.data(), y), boxWidth);
    }
    added.MoveInto(frameCounts_);
    taken.MoveInto(frameCounts_, -1);
    if (!TakeColors()) return false;
    frame.ColorMap().Clear();
    chosenBits_.push_back(0);
    emptied_.push_back(false);
    shown_.emplace_back();
    if (first) {
        ShowWhole(frame);
        std::swap(previous_, current_);
        NoteShown(done_, 1);
        return true;
    }

    // Within the box, what repeats the picture before becomes transparent.
    std::vector<std::uint8_t> cut(boxWidth * std::size_t(bottom - top));
    std::uint8_t repeats = 0;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* __restrict now = boxRow(raw, y);
        const std::uint8_t* __restrict before = boxRow(previous_.data(), y);
        std::uint8_t* __restrict out = cut.data() + std::size_t(y - top) * boxWidth;
        for (std::size_t x = 0; x < boxWidth; ++x) {
            const std::uint8_t same = now[x] == before[x];
            repeats |= same;
            out[x] = same ? kTransparent : toSeen_[now[x]];
        }
    }
    const bool whole = changed && boxWidth == w && top == 0 && bottom == height_;
    if (whole && !repeats) {
        // Every pixel changed: the frame stays as it is, in the colours seen.
        current_ = frame.ExchangePixels(0, 0, width_, height_, std::move(cut));
        std::swap(previous_, current_);
        NoteShown(done_, 1);
        return true;
    }

    anyMasked_ = true;
    bool visible = changed;
    if (changed) current_ = frame.ExchangePixels(int(left), top, int(boxWidth), bottom - top, std::move(cut));
    TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    control->SetTransparent(true);
    control->SetTransparentIndex(kTransparent);
    // Entries that repeat a colour can make a changed index show the same colour.
    if (repeatsColors_ && changed) visible = frame.TrimFrame();
    if (!visible) {
        // Nothing shows: the frame keeps the top-left pixel of the screen, transparent.
        std::vector<std::uint8_t> pixel(1, kTransparent);
        if (changed)
            frame.ExchangePixels(0, 0, 1, 1, std::move(pixel));
        else
            current_ = frame.ExchangePixels(0, 0, 1, 1, std::move(pixel));
        emptied_.back() = true;
    }
    // The bits of the colours seen so far and the transparent entry; if the final table
    // needs more, Rechoose() chooses again.
    const int bits = IndexBits(int(counts_.size()) + 1);
    Either(frame, previous_, toSeen_);
    // A choice that filled no string table is the same for any bits.
    if (Choose(frame, bits) >= TTransparentPixelChooser::kCodesThatFitAnyTable)
        chosenBits_.back() = std::uint8_t(bits);
    std::swap(previous_, current_);
    NoteShown(done_, 1);
    return true;
}

void TRecordingCompactor::NoteShown(int k, int sign) {
    const ByteCounts counts = CountBytes(image_.Images()[k].Data());
    Shown& shown = shown_[std::size_t(k)];
    shown = {};
    for (std::size_t v = 0; v < kTransparent; ++v) {
        shownPixels_[v] += sign * counts[v];
        shown.colors[v] = counts[v] > 0;
    }
    shown.transparent = counts[kTransparent] > 0;
}

void TRecordingCompactor::GiveBack() {
    TGIFImageList& frames = image_.Images();
    std::vector<std::uint8_t> picture(std::size_t(width_) * std::size_t(height_));
    for (int k = 0; k < done_; ++k) {
        TGIFSubImage& frame = frames[k];
        DrawInto(picture, width_, frame, frame.Transparent() ? kTransparent : -1);
        frame.SetFrameBounds(0, 0, width_, height_);
        std::transform(picture.begin(), picture.end(), frame.Data().begin(),
                       [this](std::uint8_t s) { return recordedIndexOf_[s]; });
        frame.ColorMap().FromRgbTriples(recordedTable_, int(recordedTable_.size()));
        frame.ColorMap().SetSorted(recordedSorted_);
        if (k > 0) frame.ColorMap().ShareIfEqual(frames[k - 1].ColorMap());
        TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
        control->SetTransparent(false);
        control->SetTransparentIndex(0);
        frame.DropBitmap();
    }
    image_.GlobalColorMap().Clear();
    following_ = false;
    previous_ = {};
    current_ = {};
    picture_ = {};
    shown_ = {};
}

void TRecordingCompactor::Rechoose(int budget) {
    const int bits = IndexBits(int(counts_.size()) + 1);
    if (bits != rechooseBits_) {
        // More colours, more bits: every frame chosen so far with a full table is due,
        // and the pass starts again from the first frame.
        rechooseBits_ = bits;
        rechooseAt_ = 0;
        due_ = int(std::count_if(chosenBits_.begin(), chosenBits_.end(),
                                 [bits](std::uint8_t b) { return b != 0 && b != bits; }));
    }
    if (due_ == 0) {
        rechooseAt_ = done_;
        return;
    }
    // The picture before each frame, from the frames before it: each shows what it was
    // recorded as, whatever was chosen for its transparent pixels.
    picture_.resize(std::size_t(width_) * std::size_t(height_));
    TGIFImageList& frames = image_.Images();
    for (; rechooseAt_ < done_ && due_ > 0 && budget > 0; ++rechooseAt_) {
        TGIFSubImage& frame = frames[rechooseAt_];
        std::uint8_t& chosenWith = chosenBits_[std::size_t(rechooseAt_)];
        if (chosenWith != 0 && chosenWith != bits) {
            NoteShown(rechooseAt_, -1);
            // Back to the frame as masked: whatever repeats the picture is transparent.
            const int w = frame.Width();
            for (int y = 0; y < frame.Height(); ++y) {
                std::uint8_t* row = frame.Data().data() + std::size_t(y) * std::size_t(w);
                const std::uint8_t* under =
                    picture_.data() + std::size_t(frame.Top() + y) * std::size_t(width_) + frame.Left();
                for (int x = 0; x < w; ++x)
                    if (row[x] == under[x]) row[x] = kTransparent;
            }
            Either(frame, picture_, kSame);
            chosenWith = Choose(frame, bits) >= TTransparentPixelChooser::kCodesThatFitAnyTable ? std::uint8_t(bits) : 0;
            NoteShown(rechooseAt_, 1);
            --due_;
            --budget;
        }
        DrawInto(picture_, width_, frame, frame.Transparent() ? kTransparent : -1);
    }
    if (due_ == 0) picture_ = {};
}

void TRecordingCompactor::InstallFinalTable() {
    // Most used first, as a whole pass sorts them (equal use: the higher colour first).
    const std::size_t seen = counts_.size();
    std::vector<std::size_t> order(seen);
    std::iota(order.begin(), order.end(), std::size_t(0));
    auto keyOf = [this](std::size_t s) { return ColorKey(recordedTable_[recordedIndexOf_[s]]); };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (counts_[a] != counts_[b]) return counts_[a] > counts_[b];
        return keyOf(a) > keyOf(b);
    });
    std::vector<gfx::Rgb> table(seen);
    Translation sorted{};
    for (std::size_t i = 0; i < seen; ++i) {
        table[i] = recordedTable_[recordedIndexOf_[order[i]]];
        sorted[order[i]] = std::uint8_t(i);
    }
    sorted[kTransparent] = std::uint8_t(seen);

    TGIFColorMap& global = image_.GlobalColorMap();
    global.FromRgbTriples(table, int(seen));
    global.SetSorted(true);
    if (anyMasked_) global.AppendColor(gfx::kBlack);
    const int count = global.Count();

    // The order for narrow codes, from what each frame was noted to show.
    TGIFImageList& frames = image_.Images();
    std::vector<FrameUse> uses(std::size_t(frames.Count()));
    ByteCounts pixels{};
    for (std::size_t v = 0; v < seen; ++v) pixels[sorted[v]] = shownPixels_[v];
    for (int k = 0; k < frames.Count(); ++k) {
        const Shown& shown = shown_[std::size_t(k)];
        FrameUse& use = uses[std::size_t(k)];
        use.pixels = frames[k].DataSize();
        for (std::size_t v = 0; v < seen; ++v)
            if (shown.colors[v]) use.shown.set(sorted[v]);
        if (frames[k].Transparent() && shown.transparent) use.transparent = int(seen);
    }
    Translation final = sorted;
    if (const std::optional<Translation> narrow = NarrowCodesOrder(uses, pixels, count, global.Bits())) {
        for (std::size_t v = 0; v < seen; ++v) final[v] = (*narrow)[sorted[v]];
        final[kTransparent] = (*narrow)[seen];
        global.ReorderEntries(*narrow);
    }

    // Each frame's pixels rewritten once, its transparent ones to the lowest index that
    // narrows its codes.
    for (int k = 0; k < frames.Count(); ++k) {
        TGIFSubImage& frame = frames[k];
        Translation translation = final;
        if (frame.Transparent()) {
            ByteSet shown;
            for (std::size_t v = 0; v < seen; ++v)
                if (shown_[std::size_t(k)].colors[v]) shown.set(final[v]);
            translation[kTransparent] = std::uint8_t(NarrowTransparentIndex(shown, final[kTransparent]));
            frame.GraphicControlExtension()->SetTransparentIndex(translation[kTransparent]);
        }
        for (std::uint8_t& p : frame.Data()) p = translation[p];
        frame.DropBitmap();
    }
}

void TRecordingCompactor::Finish() {
    if (following_) FrameAdded();
    if (!following_ || done_ == 0) {
        following_ = false;
        CompactRecording(image_);
        return;
    }
    following_ = false;
    // The final table has the colours seen and the transparent entry (the bits the
    // frames were chosen with count it too).
    if (anyMasked_) Rechoose(std::numeric_limits<int>::max());
    TGIFImageList& frames = image_.Images();
    std::vector<Shown> kept;
    for (int k = frames.Count() - 1; k >= 0; --k)
        if (emptied_[std::size_t(k)] && HandOnDelay(frames, k))
            frames.Delete(k);
        else
            kept.push_back(shown_[std::size_t(k)]);
    shown_.assign(kept.rbegin(), kept.rend());
    InstallFinalTable();
    previous_ = {};
    current_ = {};
}

}  // namespace gif
