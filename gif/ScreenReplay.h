#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace gif {

class TGIFSubImage;

// The logical screen as a viewer builds it up: every frame drawn at its place over
// what the frames before it left there, its transparent pixels letting that through,
// and its disposal applied once its time is over. A pixel is whatever 32-bit value the
// caller draws for an index (a colour, or a key that tells colours apart).
class TScreenReplay {
public:
    TScreenReplay(int width, int height, std::uint32_t background);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row y of the screen, from the top.
    std::span<const std::uint32_t> Row(int y) const {
        return {screen_.data() + std::size_t(y) * std::size_t(width_), std::size_t(width_)};
    }

    // The background everywhere, nothing kept for a frame to restore.
    void Clear();
    // Draws every pixel of the frame but those of `transparentIndex` (-1 for none) as
    // pixelOf[index], clipped to the screen; first keeps the screen when the frame's
    // disposal restores what was there before it.
    void Draw(const TGIFSubImage& frame, std::span<const std::uint32_t, 256> pixelOf, int transparentIndex);
    // Leaves the screen as the frame's disposal asks once it has been shown: its
    // rectangle back to the background, the screen from before it, or as it is.
    void Dispose(const TGIFSubImage& frame);

private:
    int width_, height_;
    std::uint32_t background_;
    std::vector<std::uint32_t> screen_;
    std::vector<std::uint32_t> beforeFrame_;  // kept while a drawn frame restores to previous
    bool keptBeforeFrame_ = false;
};

}  // namespace gif
