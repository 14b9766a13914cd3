/*
 * Replays GIF frames onto one pixel buffer. For each frame the caller runs Draw, reads the rows,
 * then passes the same frame to Dispose before the next Draw. Draw saves the copy of the screen
 * that Dispose may put back, so the two calls must stay paired.
 */
#include "gif/ScreenReplay.h"

#include <algorithm>

#include "gif/GIFImage.h"

namespace gif {

TScreenReplay::TScreenReplay(int width, int height, std::uint32_t background)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), background_(background),
      screen_(std::size_t(width_) * std::size_t(height_), background) {}

void TScreenReplay::Clear() {
    std::fill(screen_.begin(), screen_.end(), background_);
    keptBeforeFrame_ = false;
}

void TScreenReplay::Draw(const TGIFSubImage& frame, std::span<const std::uint32_t, 256> pixelOf,
                         int transparentIndex) {
    // Set ahead of the empty-frame return, so no flag from an earlier frame survives.
    keptBeforeFrame_ = DisposalOf(frame) == Disposal::RestorePrevious;
    if (keptBeforeFrame_) beforeFrame_ = screen_;
    if (frame.IsEmpty()) return;
    const int right = std::min(frame.Left() + frame.Width(), width_);
    const int bottom = std::min(frame.Top() + frame.Height(), height_);
    for (int y = frame.Top(); y < bottom; ++y) {
        const std::uint8_t* in = frame.Data().data() + std::size_t(y - frame.Top()) * std::size_t(frame.Width());
        std::uint32_t* out = screen_.data() + std::size_t(y) * std::size_t(width_);
        for (int x = frame.Left(); x < right; ++x) {
            const std::uint8_t p = in[x - frame.Left()];
            // p is 0 to 255, so -1 matches no pixel.
            if (p != transparentIndex) out[x] = pixelOf[p];
        }
    }
}

void TScreenReplay::Dispose(const TGIFSubImage& frame) {
    switch (DisposalOf(frame)) {
        case Disposal::RestoreBackground: {
            const int left = std::min(frame.Left(), width_);
            // Bounding by left keeps the range from running backwards: on a screen 100 wide, a
            // frame at 120 gives left = right = 100.
            const int right = std::clamp(frame.Left() + frame.Width(), left, width_);
            const int bottom = std::min(frame.Top() + frame.Height(), height_);
            for (int y = frame.Top(); y < bottom; ++y) {
                const auto row = screen_.begin() + std::ptrdiff_t(y) * width_;
                std::fill(row + left, row + right, background_);
            }
            break;
        }
        case Disposal::RestorePrevious:
            // Swapping copies no pixels; clearing the flag then stops a repeated Dispose from
            // swapping back.
            if (keptBeforeFrame_) screen_.swap(beforeFrame_);
            keptBeforeFrame_ = false;
            break;
        default: break;  // left in place
    }
}

}  // namespace gif
