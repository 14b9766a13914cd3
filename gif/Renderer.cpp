/*
 * Replays frames onto a buffer of colours and turns that buffer into a 24-bit bitmap. Next and
 * Seek both advance through Step, which touches only the replay and the frame number; Show then
 * copies the replay into the one bitmap that is handed out by reference and overwritten by later
 * calls.
 */
#include "gif/Renderer.h"

#include <algorithm>
#include <array>

#include "gif/GIFImage.h"

namespace gif {

TGIFRenderer::TGIFRenderer(const TGIFImage& image, gfx::Color backdrop)
    : image_(image), replay_(image.Width(), image.Height(), backdrop & 0xFFFFFF), screen_(image.Width(), image.Height()) {
    Restart();
    Show();
}

int TGIFRenderer::FrameCount() const { return image_.Images().Count(); }

int TGIFRenderer::DelayOf(const TGIFSubImage& frame) {
    const TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    return control ? control->Delay() : 0;
}

void TGIFRenderer::Restart() {
    replay_.Clear();
    current_ = -1;
}

// Needs at least one frame, which both callers check. Disposal waits until now so that the
// finished picture could be shown first. With 3 frames and current_ at 2, Restart sets -1 and the
// increment gives 0.
void TGIFRenderer::Step() {
    if (current_ >= 0) replay_.Dispose(image_.Images()[current_]);
    if (current_ + 1 >= FrameCount()) Restart();
    ++current_;
    const TGIFSubImage& frame = image_.Images()[current_];
    // Indices beyond the table show black, as the padded table of the file does.
    std::array<std::uint32_t, 256> colors{};
    std::ranges::transform(frame.ActiveTable().Entries(), colors.begin(), [](gfx::Rgb c) { return c.ToColor(); });
    const TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    // No pixel index equals -1, so nothing is transparent then.
    replay_.Draw(frame, colors, control && control->Transparent() ? control->TransparentIndex() : -1);
}

const gfx::Bitmap& TGIFRenderer::Show() {
    for (int y = 0; y < replay_.Height(); ++y) {
        std::uint8_t* out = screen_.Row(y).data();
        for (const gfx::Color c : replay_.Row(y)) {
            *out++ = gfx::BlueOf(c);
            *out++ = gfx::GreenOf(c);
            *out++ = gfx::RedOf(c);
        }
    }
    return screen_;
}

const gfx::Bitmap& TGIFRenderer::Next() {
    if (FrameCount() == 0) return screen_;
    Step();
    return Show();
}

// Replays every earlier frame because each picture builds on them, but converts only the last.
const gfx::Bitmap& TGIFRenderer::Seek(int index) {
    Restart();
    if (FrameCount() == 0) return Show();
    index = std::clamp(index, 0, FrameCount() - 1);
    while (current_ < index) Step();
    return Show();
}

int TGIFRenderer::DisplayMilliseconds() const {
    if (current_ < 0) return 0;
    const int delay = DelayOf(image_.Images()[current_]);
    // A delay of 1 gives 100 ms, 2 gives 20 ms.
    return delay < 2 ? 100 : delay * 10;
}

}  // namespace gif
