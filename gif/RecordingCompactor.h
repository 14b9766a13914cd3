#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/Color.h"
#include "gif/CheaperTransparentPixels.h"
#include "gif/FrameDeltas.h"

namespace gif {

class TGIFImage;
class TGIFSubImage;

// CompactRecording done frame by frame while a recording is made, so that little is
// left for its end: each frame, as it comes, is made transparent where it repeats the
// frame before, cut to what changed and has its transparent pixels chosen. Finish()
// then leaves the image exactly as CompactRecording leaves the whole recording.
//
// Frames are held meanwhile in a table of the colours seen so far, with its last entry
// as the transparent one; the final table is only known at the end (sorted by use).
// A recording this cannot follow (frames with tables of their own that differ, a
// transparent or differently placed frame, all 256 colours in use) is given back as
// it was recorded, and Finish() compacts it as a whole.
class TRecordingCompactor {
public:
    // The image must not have frames yet; frames are only appended until Finish().
    explicit TRecordingCompactor(TGIFImage& image);

    // Compacts the frames appended since the last call.
    void FrameAdded();
    // What CompactRecording does to the whole recording.
    void Finish();

    // Whether frames are still compacted as they come (for tests and benchmarks).
    bool Following() const { return following_; }

private:
    static constexpr std::uint8_t kTransparent = 255;
    static constexpr int kUnseen = -1;
    // Frames chosen again for each frame recorded, while some are due.
    static constexpr int kRechoosesPerFrame = 2;

    bool Fits(const TGIFSubImage& frame) const;
    // The frames' table as recorded, and which entries repeat a colour before them.
    void TakeTable(const TGIFSubImage& first);
    // Compacts the frame; false, with the frame showing what it was recorded as, when
    // its colours do not fit in.
    bool Compact(TGIFSubImage& frame);
    // Counts the colours of the picture recorded last (frameCounts_) into those seen so
    // far; false, with nothing changed, when they would not fit.
    bool TakeColors();
    // The frame shows `raw` (recorded indices) in the colours seen; raw's own vector
    // goes to current_.
    void ShowWhole(TGIFSubImage& frame);
    // What every pixel of the frame may be instead: the colour of the picture before
    // it (`toSeen` turns its pixels into colours seen) under a transparent pixel.
    void Either(const TGIFSubImage& frame, std::span<const std::uint8_t> before, const Translation& toSeen);
    // Chooses the frame's transparent pixels, coded with `bits`; either_ is ready.
    // Returns what TTransparentPixelChooser::Choose does.
    long Choose(TGIFSubImage& frame, int bits);
    void ShowSeenColors();
    // Puts every compacted frame back as it was recorded and stops following.
    void GiveBack();
    // Chooses again, up to `budget` frames, those chosen with fewer bits than the colours
    // seen now need: a pass over the frames that goes on as the recording does, and
    // starts again when the bits grow.
    void Rechoose(int budget);
    // Notes what frame k shows as it now stands (sign 1), or takes it back (sign -1)
    // before the frame is chosen again.
    void NoteShown(int k, int sign);
    // Sorts the table by use, orders it for narrow codes and narrows each frame's
    // transparent index, all decided from what the frames were noted to show, and then
    // rewrites each frame's pixels once.
    void InstallFinalTable();

    TGIFImage& image_;
    bool following_ = true;
    int done_ = 0;
    int width_ = 0, height_ = 0;           // of every frame
    std::vector<gfx::Rgb> recordedTable_;  // the frames' own table, as recorded
    bool recordedSorted_ = false;
    Translation firstOfColor_{};           // recorded index -> the first of its colour
    bool repeatsColors_ = false;           // some entries repeat a colour
    std::array<int, 256> seenIndexOf_;     // recorded index -> index among the colours seen
    Translation toSeen_{};                 // the same, for the seen ones
    std::vector<std::uint8_t> recordedIndexOf_;
    std::vector<std::int64_t> counts_;     // pixels of each seen colour, as recorded
    ByteCounts frameCounts_{};             // pixels of each recorded index in previous_
    bool anyMasked_ = false;
    // The last frame's picture as recorded (the first index of each colour), and room
    // for the next.
    std::vector<std::uint8_t> previous_, current_;
    std::vector<std::uint8_t> either_;
    // Per frame: the colour bits its pixels were chosen with (0: not chosen, or a choice
    // any bits would make), and whether cutting left nothing visible.
    std::vector<std::uint8_t> chosenBits_;
    std::vector<bool> emptied_;
    // Per frame, the colours seen that it shows and whether transparent pixels are
    // left; and how many pixels show each colour seen, in all frames.
    struct Shown {
        ByteSet colors;
        bool transparent = false;
    };
    std::vector<Shown> shown_;
    ByteCounts shownPixels_{};
    // The pass that chooses frames again: the bits it chooses with, its next frame, the
    // picture before that frame, and how many frames are still due.
    int rechooseBits_ = 0;
    int rechooseAt_ = 0;
    std::vector<std::uint8_t> picture_;
    int due_ = 0;
    TTransparentPixelChooser chooser_;
};

}  // namespace gif
