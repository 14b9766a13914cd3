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

namespace gif {
namespace {

// A colour's use is counted up to this when a recording is compacted as a whole; past
// it, the count is no longer what a whole pass would find.
constexpr std::int64_t kCountLimit = std::numeric_limits<std::int32_t>::max();

void Replace(std::span<std::uint8_t> pixels, std::uint8_t from, std::uint8_t to) {
    for (std::uint8_t& p : pixels) p = p == from ? to : p;
}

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

bool TRecordingCompactor::TakeColors(TGIFSubImage& frame, Translation& translation) {
    const ByteCounts counts = CountBytes(frame.Data());
    std::size_t newColors = 0;
    for (std::size_t v = 0; v < 256; ++v) {
        if (counts[v] == 0) continue;
        if (v >= recordedTable_.size()) return false;
        if (seenIndexOf_[v] == kUnseen)
            ++newColors;
        else if (counts_[std::size_t(seenIndexOf_[v])] + counts[v] >= kCountLimit)
            return false;
        if (counts[v] >= kCountLimit) return false;
    }
    // The last entry stays free for transparency.
    if (counts_.size() + newColors > kTransparent) return false;

    for (std::size_t v = 0; v < 256; ++v) {
        if (counts[v] == 0) continue;
        if (seenIndexOf_[v] == kUnseen) {
            // Entries of one colour are one colour of the final table.
            const std::uint32_t key = ColorKey(recordedTable_[v]);
            const auto same = std::find_if(recordedIndexOf_.begin(), recordedIndexOf_.end(), [&](std::uint8_t r) {
                return ColorKey(recordedTable_[r]) == key;
            });
            if (same != recordedIndexOf_.end()) {
                seenIndexOf_[v] = int(same - recordedIndexOf_.begin());
            } else {
                seenIndexOf_[v] = int(counts_.size());
                recordedIndexOf_.push_back(std::uint8_t(v));
                counts_.push_back(0);
            }
        }
        translation[v] = std::uint8_t(seenIndexOf_[v]);
        counts_[std::size_t(seenIndexOf_[v])] += counts[v];
    }
    frame.ColorMap().Clear();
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
        if (done_ == 0) {
            const std::span<const gfx::Rgb> table = frame.ColorMap().Entries();
            recordedTable_.assign(table.begin(), table.end());
            recordedSorted_ = frame.ColorMap().Sorted();
            width_ = frame.Width();
            height_ = frame.Height();
        }
        Translation translation{};
        if (!TakeColors(frame, translation)) {
            GiveBack();
            return;
        }
        Compact(frame, done_, translation);
        ++done_;
    }
}

bool TRecordingCompactor::Mask(TGIFSubImage& frame) {
    // Apart, so that the loop runs on many pixels at once.
    std::uint8_t* __restrict f = frame.Data().data();
    const std::uint8_t* __restrict now = current_.data();
    const std::uint8_t* __restrict before = previous_.data();
    const std::size_t n = frame.DataSize();
    std::uint8_t repeats = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t same = now[i] == before[i];
        repeats |= same;
        f[i] = same ? kTransparent : now[i];
    }
    if (!repeats) return false;
    TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    control->SetTransparent(true);
    control->SetTransparentIndex(kTransparent);
    return true;
}

void TRecordingCompactor::Either(const TGIFSubImage& frame, std::span<const std::uint8_t> before, int pictureWidth) {
    const int w = frame.Width();
    either_.resize(frame.DataSize());
    for (int y = 0; y < frame.Height(); ++y) {
        const std::size_t at = std::size_t(y) * std::size_t(w);
        const std::uint8_t* row = frame.Data().data() + at;
        const std::uint8_t* under =
            before.data() + std::size_t(frame.Top() + y) * std::size_t(pictureWidth) + frame.Left();
        std::uint8_t* instead = either_.data() + at;
        for (int x = 0; x < w; ++x) instead[x] = row[x] == kTransparent ? under[x] : row[x];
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

void TRecordingCompactor::Compact(TGIFSubImage& frame, int index, const Translation& translation) {
    // The picture in the colours seen; the frame gets it, masked where it repeats the one before.
    current_.resize(frame.DataSize());
    std::transform(frame.Data().begin(), frame.Data().end(), current_.begin(),
                   [&](std::uint8_t p) { return translation[p]; });
    chosenBits_.push_back(0);
    emptied_.push_back(false);
    const bool masked = index > 0 && Mask(frame);
    if (!masked) std::copy(current_.begin(), current_.end(), frame.Data().begin());
    if (masked) {
        anyMasked_ = true;
        emptied_.back() = !frame.TrimFrame();
        // The bits of the colours seen so far and the transparent entry; if the final
        // table needs more, Finish() chooses again.
        const int bits = IndexBits(int(counts_.size()) + 1);
        Either(frame, previous_, width_);
        // A choice that filled no string table is the same for any bits.
        if (Choose(frame, bits) >= TTransparentPixelChooser::kCodesThatFitAnyTable)
            chosenBits_.back() = std::uint8_t(bits);
    }
    frame.DropBitmap();
    std::swap(previous_, current_);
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
}

void TRecordingCompactor::RechooseFrames(int bits) {
    int last = -1;
    for (int k = 0; k < done_; ++k)
        if (chosenBits_[std::size_t(k)] != 0 && chosenBits_[std::size_t(k)] != bits) last = k;
    if (last < 0) return;
    // The picture before each frame, from the frames before it: each shows what it
    // was recorded as, whatever was chosen for its transparent pixels.
    TGIFImageList& frames = image_.Images();
    const int width = width_;
    std::vector<std::uint8_t> picture(std::size_t(width_) * std::size_t(height_));
    for (int k = 0; k <= last; ++k) {
        TGIFSubImage& frame = frames[k];
        if (chosenBits_[std::size_t(k)] != 0 && (chosenBits_[std::size_t(k)] != bits)) {
            // Back to the frame as masked: whatever repeats the picture is transparent.
            const int w = frame.Width();
            for (int y = 0; y < frame.Height(); ++y) {
                std::uint8_t* row = frame.Data().data() + std::size_t(y) * std::size_t(w);
                const std::uint8_t* under =
                    picture.data() + std::size_t(frame.Top() + y) * std::size_t(width) + frame.Left();
                for (int x = 0; x < w; ++x)
                    if (row[x] == under[x]) row[x] = kTransparent;
            }
            Either(frame, picture, width);
            Choose(frame, bits);
            chosenBits_[std::size_t(k)] = std::uint8_t(bits);
        }
        DrawInto(picture, width, frame, frame.Transparent() ? kTransparent : -1);
    }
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
    Translation translation{};
    for (std::size_t i = 0; i < seen; ++i) {
        table[i] = recordedTable_[recordedIndexOf_[order[i]]];
        translation[order[i]] = std::uint8_t(i);
    }
    const int transparent = int(seen);
    translation[kTransparent] = std::uint8_t(transparent);

    TGIFColorMap& global = image_.GlobalColorMap();
    global.FromRgbTriples(table, int(seen));
    global.SetSorted(true);
    if (anyMasked_) global.AppendColor(gfx::kBlack);
    TGIFImageList& frames = image_.Images();
    for (int k = 0; k < frames.Count(); ++k) {
        TGIFSubImage& frame = frames[k];
        for (std::uint8_t& p : frame.Data()) p = translation[p];
        if (frame.Transparent()) frame.GraphicControlExtension()->SetTransparentIndex(transparent);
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
    RechooseFrames(IndexBits(int(counts_.size()) + (anyMasked_ ? 1 : 0)));
    TGIFImageList& frames = image_.Images();
    for (int k = frames.Count() - 1; k >= 0; --k)
        if (emptied_[std::size_t(k)] && HandOnDelay(frames, k)) frames.Delete(k);
    InstallFinalTable();
    OrderGlobalTableForNarrowCodes(image_);
    for (int k = 0; k < frames.Count(); ++k) NarrowTransparentIndex(frames[k]);
    previous_ = {};
    current_ = {};
}

}  // namespace gif
