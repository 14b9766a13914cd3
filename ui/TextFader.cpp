/*
 * Draws the current line and the next one over each other and drives the cross-fade from a
 * repeating timer. Each tick advances the model, restarts the timer when the model wants another
 * interval, and invalidates, so that Paint draws whatever state the model is in. The timer is
 * started only while the model is active.
 */
#include "ui/TextFader.h"
#include "ui/Unicode.h"

#include <utility>

namespace ui {

namespace {

constexpr char kClassName[] = "LumigrabTextFader";

void DrawCentred(HDC dc, const RECT& area, const std::string& utf8, Color color) {
    if (utf8.empty()) return;
    const std::wstring text = Wide(utf8);
    constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    // DrawTextW centres vertically for single lines only, so wrapped text is measured on a copy
    // first and its rectangle then moved down: text 20 high in an area 100 high starts 40 below
    // the top.
    RECT measured = area;
    ::DrawTextW(dc, text.c_str(), int(text.size()), &measured, kFormat | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    RECT r = area;
    r.top = area.top + (area.bottom - area.top - height) / 2;
    r.bottom = r.top + height;
    ::SetTextColor(dc, color);
    ::DrawTextW(dc, text.c_str(), int(text.size()), &r, kFormat);
}

}  // namespace

TextFader::TextFader(Control& parent, std::string name, Bounds bounds) : Control(&parent, std::move(name)) {
    color_ = parent.BackgroundColor();
    CreateOwn(kClassName, WS_CHILD | WS_VISIBLE, 0, bounds);
}

void TextFader::SetLines(std::vector<std::string> lines) {
    model_.SetLines(std::move(lines));
    StartTimer();
    Invalidate();
}

void TextFader::SetLineDelay(int milliseconds) {
    model_.SetLineDelay(milliseconds);
    StartTimer();
}

void TextFader::SetActive(bool active) {
    // A repeated SetActive(true) must not restart the timer, which would lengthen the hold.
    if (active == model_.Active()) return;
    model_.SetActive(active);
    if (active) {
        StartTimer();
    } else {
        timer_.Stop();
        timerInterval_ = 0;
    }
    Invalidate();
}

void TextFader::SetTextColor(Color color) {
    font_.color = color;
    Invalidate();
}

void TextFader::StartTimer() {
    if (!model_.Active()) return;
    timerInterval_ = model_.TimerInterval();
    // Start drops a timer already running, so the interval begins anew.
    timer_.Start(UINT(timerInterval_), [this] { Tick(); });
}

void TextFader::Tick() {
    model_.Tick();
    // Holding and fading run at different paces.
    if (model_.TimerInterval() != timerInterval_) StartTimer();
    Invalidate();
}

void TextFader::Paint(HDC dc) {
    RECT client;
    ::GetClientRect(Handle(), &client);
    ::FillRect(dc, &client, BackgroundBrush());
    ::SelectObject(dc, SharedFont(font_));
    ::SetBkMode(dc, TRANSPARENT);
    const auto look = model_.Look(font_.color, color_);
    // The fainter line first, so the stronger one stays whole where they overlap.
    if (model_.FadePercent() > 50) {
        DrawCentred(dc, client, look.shown, look.shownColor);
        DrawCentred(dc, client, look.next, look.nextColor);
    } else {
        DrawCentred(dc, client, look.next, look.nextColor);
        DrawCentred(dc, client, look.shown, look.shownColor);
    }
}

}  // namespace ui
