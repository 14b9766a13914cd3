/*
 * Plays a decoded GIF onto one screen of colours and keeps a full copy of the screen after every
 * frame. Composite reads a frame's disposal, delay and transparent index from its extensions,
 * draws it, records the picture and then applies the disposal. PixelsOf brings a bitmap into the
 * same pixel order, and Timeline merges repeats, so that results can be compared directly.
 */
#include "testsupport/PlainCompositor.h"

namespace gif::test {
namespace {

struct Control {
    int disposal = 0;
    int delay = 0;
    // No pixel index equals -1, so without a transparent colour every pixel is drawn.
    int transparent = -1;
};

Control ControlOf(const DecodedFrame& frame) {
    Control control;
    for (const DecodedExtension& e : frame.extensions) {
        if (e.label != 0xF9 || e.blocks.empty() || e.blocks[0].size() < 4) continue;
        const auto& b = e.blocks[0];
        // A first byte of 0x09 means disposal 2 with transparency, and delay bytes 0x2C, 0x01 give
        // 300. If several control blocks qualify, the last one counts.
        control.disposal = (b[0] >> 2) & 7;
        control.delay = b[1] | (b[2] << 8);
        control.transparent = (b[0] & 1) ? b[3] : -1;
    }
    return control;
}

}  // namespace

std::vector<Shown> Composite(const DecodedGif& gif, gfx::Rgb backdrop) {
    std::vector<gfx::Rgb> screen(std::size_t(gif.width) * gif.height, backdrop);
    std::vector<Shown> shown;
    for (const DecodedFrame& frame : gif.frames) {
        const Control control = ControlOf(frame);
        const std::vector<gfx::Rgb>& colors = frame.localColors.empty() ? gif.globalColors : frame.localColors;
        // Taken before drawing, because disposal 3 puts this state back.
        const std::vector<gfx::Rgb> before = screen;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const int index = frame.pixels[std::size_t(y) * frame.width + x];
                const int sx = frame.left + x, sy = frame.top + y;
                // Frames may reach past the screen; those pixels are skipped.
                if (index == control.transparent || sx >= gif.width || sy >= gif.height) continue;
                screen[std::size_t(sy) * gif.width + sx] = colors.at(std::size_t(index));
            }
        // Recorded before disposal, whose effect shows up first under the next frame.
        shown.push_back({screen, control.delay});
        if (control.disposal == 2) {
            for (int y = frame.top; y < std::min(gif.height, frame.top + frame.height); ++y)
                for (int x = frame.left; x < std::min(gif.width, frame.left + frame.width); ++x)
                    screen[std::size_t(y) * gif.width + x] = backdrop;
        } else if (control.disposal == 3) {
            screen = before;
        }
    }
    return shown;
}

std::vector<gfx::Rgb> PixelsOf(const gfx::Bitmap& bitmap) {
    std::vector<gfx::Rgb> pixels;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto row = bitmap.Row(y);
        // Bitmap rows hold blue, green, red, hence the reversed offsets.
        for (int x = 0; x < bitmap.Width(); ++x) pixels.push_back({row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    return pixels;
}

std::vector<Shown> Timeline(std::vector<Shown> pictures) {
    std::vector<Shown> timeline;
    for (Shown& picture : pictures) {
        // Delays of 5 and 5 for equal neighbours become one picture of 10. A picture that returns
        // after a different one stays separate.
        if (!timeline.empty() && timeline.back().pixels == picture.pixels)
            timeline.back().delay += picture.delay;
        else
            timeline.push_back(std::move(picture));
    }
    return timeline;
}

}  // namespace gif::test
