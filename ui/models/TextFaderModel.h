#pragma once
// The fading text, without a window: which line shows and how far the fade to
// the next one has gone.
//
// While active, each line holds for LineDelay milliseconds, then cross-fades into
// the next one in steps of 4 % every 30 ms; after the last line comes the first.
// Tick() is one timer event; TimerInterval() is how long to wait for the next one.
// Stopping leaves the current line standing, fully shown; starting again goes on
// from it. Appearance() gives the two lines and their blended colours for drawing.
#include <cstddef>
#include <string>
#include <vector>

#include "gfx/Color.h"

namespace ui {

// Each channel moved from `background` towards `text` by percent/100, truncated.
gfx::Color BlendColor(gfx::Color text, gfx::Color background, int percent);

class TextFaderModel {
public:
    static constexpr int kFadeStepPercent = 4;
    static constexpr int kFadeIntervalMs = 30;
    static constexpr int kDefaultLineDelayMs = 2000;

    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(std::vector<std::string> lines);

    int LineDelay() const { return lineDelay_; }
    void SetLineDelay(int milliseconds) { lineDelay_ = milliseconds < 0 ? 0 : milliseconds; }

    bool Active() const { return active_; }
    void SetActive(bool active);

    std::size_t CurrentLine() const { return current_; }
    std::size_t NextLine() const { return lines_.empty() ? 0 : (current_ + 1) % lines_.size(); }
    // 0 while a line holds; 4..96 during a fade.
    int FadePercent() const { return fade_; }

    int TimerInterval() const { return fade_ > 0 ? kFadeIntervalMs : lineDelay_; }
    void Tick();

    struct Appearance {
        std::string shown;
        gfx::Color shownColor;
        std::string next;  // empty when no fade runs
        gfx::Color nextColor;
    };
    Appearance Look(gfx::Color text, gfx::Color background) const;

private:
    std::vector<std::string> lines_;
    int lineDelay_ = kDefaultLineDelayMs;
    bool active_ = false;
    std::size_t current_ = 0;
    int fade_ = 0;
};

}  // namespace ui
