// LCD-like recordings for the benchmarks: what the emulator shows over time.
#pragma once
#include <random>

#include "gfx/Bitmap.h"
#include "testsupport/TestPictures.h"

namespace testpictures {

// What the emulator shows over time: mostly still or nearly still screens (a cursor,
// a few dots, a line of text), now and then a new screen.
class LcdRecording {
public:
    LcdRecording(int width, int height) : width_(width), height_(height), screen_(testpictures::LcdPicture(width, height, 1)) {}

    const gfx::Bitmap& Next() {
        ++frame_;
        const int scale = width_ >= 300 ? 2 : 1;
        const int roll = Between(0, 99);
        if (frame_ % 250 == 0) {
            screen_ = testpictures::LcdPicture(width_, height_, unsigned(frame_));
        } else if (roll < 40) {
            // unchanged
        } else if (roll < 70) {
            Block(6 * scale, 8 * scale, cursorOn_ ? kInk : kBackground);  // the cursor blinks
            cursorOn_ = !cursorOn_;
        } else if (roll < 92) {
            for (int i = Between(1, 8); i > 0; --i) Block(scale, scale, Between(0, 1) ? kInk : kBackground);
        } else {
            Block(width_ / 2, 8 * scale, kBackground);
            for (int i = 0; i < 40; ++i) Block(scale, scale, kInk);
        }
        return screen_;
    }

private:
    static constexpr gfx::Color kBackground = gfx::MakeColor(148, 166, 140);
    static constexpr gfx::Color kInk = gfx::MakeColor(33, 41, 33);

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void Block(int w, int h, gfx::Color c) {
        const int x = Between(4, width_ - 4 - w), y = Between(4, height_ - 4 - h);
        screen_.DrawRectangle(x, y, x + w, y + h, c, c);
    }

    std::mt19937 random_{7};
    int width_, height_;
    gfx::Bitmap screen_;
    int frame_ = 0;
    bool cursorOn_ = false;
};

}  // namespace testpictures
