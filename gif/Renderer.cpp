#include "gif/Renderer.h"

#include <algorithm>
#include <array>

#include "gif/GIFImage.h"

namespace gif {

TGIFRenderer::TGIFRenderer(const TGIFImage& image, gfx::Color backdrop)
    : image_(image), backdrop_(backdrop & 0xFFFFFF), screen_(image.Width(), image.Height()) {
    Restart();
}

int TGIFRenderer::FrameCount() const { return image_.Images().Count(); }

int TGIFRenderer::DelayOf(const TGIFSubImage& frame) {
    const TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    return control ? control->Delay() : 0;
}

void TGIFRenderer::Restart() {
    screen_.Fill(backdrop_);
    beforeCurrent_.reset();
    current_ = -1;
}

const gfx::Bitmap& TGIFRenderer::Next() {
    if (FrameCount() == 0) return screen_;
    if (current_ >= 0) Dispose(image_.Images()[current_]);
    if (current_ + 1 >= FrameCount()) Restart();
    ++current_;
    const TGIFSubImage& frame = image_.Images()[current_];
    if (DisposalOf(frame) == Disposal::RestorePrevious) beforeCurrent_ = screen_;
    Draw(frame);
    return screen_;
}

const gfx::Bitmap& TGIFRenderer::Seek(int index) {
    Restart();
    if (FrameCount() == 0) return screen_;
    index = std::clamp(index, 0, FrameCount() - 1);
    while (current_ < index) Next();
    return screen_;
}

int TGIFRenderer::DisplayMilliseconds() const {
    if (current_ < 0) return 0;
    const int delay = DelayOf(image_.Images()[current_]);
    return delay < 2 ? 100 : delay * 10;
}

void TGIFRenderer::Dispose(const TGIFSubImage& frame) {
    switch (DisposalOf(frame)) {
        case Disposal::RestoreBackground: {
            const Rect r = frame.BoundsRect();
            screen_.DrawRectangle(r.left, r.top, r.right, r.bottom, backdrop_, backdrop_);
            break;
        }
        case Disposal::RestorePrevious:
            if (beforeCurrent_) screen_ = std::move(*beforeCurrent_);
            beforeCurrent_.reset();
            break;
        default: break;  // left in place
    }
}

void TGIFRenderer::Draw(const TGIFSubImage& frame) {
    if (frame.IsEmpty()) return;
    // Indices beyond the table show black, as the padded table of the file does.
    const TGIFColorMap& table = frame.ActiveTable();
    std::array<gfx::Rgb, 256> colors{};
    std::copy(table.Entries().begin(), table.Entries().end(), colors.begin());
    const TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    const int transparent = control && control->Transparent() ? control->TransparentIndex() : -1;

    const int left = frame.Left(), top = frame.Top();
    const int right = std::min(frame.Left() + frame.Width(), screen_.Width());
    const int bottom = std::min(frame.Top() + frame.Height(), screen_.Height());
    const auto pixels = frame.Data();
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* in = pixels.data() + std::size_t(y - top) * std::size_t(frame.Width());
        std::uint8_t* out = screen_.Row(y).data();
        for (int x = left; x < right; ++x) {
            const std::uint8_t p = in[x - left];
            if (p == transparent) continue;
            const gfx::Rgb c = colors[p];
            out[3 * x] = c.blue;
            out[3 * x + 1] = c.green;
            out[3 * x + 2] = c.red;
        }
    }
}

}  // namespace gif
