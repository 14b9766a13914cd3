/*
 * Cycles through lines of text by timer: Tick advances the fade and, once it reaches 100, moves to
 * the next line and clears it, while Look turns that state into two lines with blended colours.
 * SetLines has to reset current_, because Look indexes lines_ with it and checks only for an empty
 * list.
 */
#include "ui/models/TextFaderModel.h"

#include <algorithm>

namespace ui {

namespace {

std::uint8_t BlendChannel(int text, int background, int percent) {
    // The division drops the fraction towards zero, so text 0 over background 255 at 96 percent
    // gives 255 - 244 = 11.
    return std::uint8_t(background + (text - background) * percent / 100);
}

}  // namespace

gfx::Color BlendColor(gfx::Color text, gfx::Color background, int percent) {
    percent = std::clamp(percent, 0, 100);
    return gfx::MakeColor(BlendChannel(gfx::RedOf(text), gfx::RedOf(background), percent),
                          BlendChannel(gfx::GreenOf(text), gfx::GreenOf(background), percent),
                          BlendChannel(gfx::BlueOf(text), gfx::BlueOf(background), percent));
}

void TextFaderModel::SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    current_ = 0;
    fade_ = 0;
}

void TextFaderModel::SetActive(bool active) {
    active_ = active;
    if (!active_) fade_ = 0;
}

void TextFaderModel::Tick() {
    // With one line there is nothing to fade to.
    if (!active_ || lines_.size() < 2) return;
    fade_ += kFadeStepPercent;
    if (fade_ >= 100) {
        current_ = NextLine();
        fade_ = 0;
    }
}

TextFaderModel::Appearance TextFaderModel::Look(gfx::Color text, gfx::Color background) const {
    Appearance look{{}, text, {}, background};
    if (lines_.empty()) return look;
    look.shown = lines_[current_];
    if (fade_ > 0) {
        look.shownColor = BlendColor(text, background, 100 - fade_);
        look.next = lines_[NextLine()];
        look.nextColor = BlendColor(text, background, fade_);
    }
    return look;
}

}  // namespace ui
