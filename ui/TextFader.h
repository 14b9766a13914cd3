#pragma once
// ui::TextFader: shows one of its lines at a time, centred and word-wrapped, and
// cross-fades to the next line.
//
//   SetLines, SetLineDelay (ms each line holds; 2000 by default), SetActive.
//   While active: hold, then fade in 4 % steps every 30 ms, the first line after
//   the last, without end. SetActive(false) stops the timer and leaves the current
//   line standing; SetActive(true) goes on from it.
//   The text colour is the font's colour (SetTextColor), the background SetColor.
//   onClick fires on a click. Focus events and Tag come from Control.
#include <windows.h>

#include <string>
#include <vector>

#include "ui/Timer.h"
#include "ui/Control.h"
#include "ui/models/TextFaderModel.h"

namespace ui {

class TextFader : public Control {
public:
    TextFader(Control& parent, std::string name, Bounds bounds);

    void SetLines(std::vector<std::string> lines);
    const std::vector<std::string>& Lines() const { return model_.Lines(); }
    void SetLineDelay(int milliseconds);
    int LineDelay() const { return model_.LineDelay(); }
    void SetActive(bool active);
    bool Active() const { return model_.Active(); }
    std::size_t CurrentLine() const { return model_.CurrentLine(); }
    int FadePercent() const { return model_.FadePercent(); }

    void SetTextColor(Color color);
    Color TextColor() const { return font_.color; }

    void Paint(HDC dc) override;

private:
    void Tick();
    void StartTimer();

    TextFaderModel model_;
    Timer timer_;
    int timerInterval_ = 0;
};

}  // namespace ui
