#pragma once
#include "gfx/Bitmap.h"
#include "gif/ScreenReplay.h"

namespace gif {

class TGIFImage;
class TGIFSubImage;

// Shows an image the way a GIF viewer does: every frame drawn at its place on the
// logical screen over what the frames before it left there, transparent pixels
// letting the earlier picture through, and each frame's disposal applied before
// the next one is drawn. The picture view steps through the frames on a timer.
// The image must outlive the renderer and must not change while it is used.
class TGIFRenderer {
public:
    // `backdrop` fills the screen before the first frame and where a frame restores the background.
    TGIFRenderer(const TGIFImage& image, gfx::Color backdrop);

    int FrameCount() const;
    // The frame drawn last; -1 before the first.
    int CurrentFrame() const { return current_; }
    // The logical screen as it looks after the current frame, 24 bits per pixel.
    const gfx::Bitmap& Picture() const { return screen_; }

    // Draws the next frame; after the last one the animation starts again on a clean screen.
    const gfx::Bitmap& Next();
    // The picture of frame `index`, drawn from the start.
    const gfx::Bitmap& Seek(int index);
    // How long the current picture stays, in milliseconds. Like common viewers, delays
    // below 2 hundredths are shown for 100 ms so that such files do not race.
    int DisplayMilliseconds() const;

    // The frame's delay in hundredths of a second (0 without a graphic control block).
    static int DelayOf(const TGIFSubImage& frame);

private:
    void Restart();
    // Draws the next frame on the replay, without the picture.
    void Step();
    // The picture of the replay's screen.
    const gfx::Bitmap& Show();

    const TGIFImage& image_;
    TScreenReplay replay_;
    gfx::Bitmap screen_;
    int current_ = -1;
};

}  // namespace gif
