#pragma once
// ui::SpinEdit: a numeric edit box with up/down buttons.
//
//   SpinEdit box(parent, "Amount", {8, 8, 62, 21}, 0, 300, 10);
//   box.Value()       the box read as an integer, as typed: not clamped yet, so an exit
//                     handler sees what the user left; text that is no number reads
//                     as the minimum
//   box.SetValue(v)   clamped into the range; fires no event
//   onExit            runs before the box clamps the value the user left in it
//   onChange          the user changed the text (typing or the spin buttons)
// At most four characters can be typed; the buttons and the Up/Down keys step by the
// increment and stop at the ends of the range. Focus events and Tag come from Control.
#include <windows.h>

#include <functional>
#include <string>

#include "ui/Control.h"
#include "ui/models/SpinEditModel.h"

namespace ui {

class SpinEdit : public Control {
public:
    SpinEdit(Control& parent, std::string name, Bounds bounds, int minValue, int maxValue, int increment);
    SpinEdit(Control& parent, std::string name, Bounds bounds, int minValue, int maxValue, int increment,
             int initial);

    int Value() const { return model_.Value(); }
    void SetValue(int value);
    int MinValue() const { return model_.MinValue(); }
    int MaxValue() const { return model_.MaxValue(); }
    int Increment() const { return model_.Increment(); }

    std::string Text() const override { return model_.Text(); }
    // As if typed (unclamped) but without an event.
    void SetText(std::string_view text) override;

    void SetEnabled(bool enabled) override;
    void SetFont(const FontSpec& font) override;
    void SetBounds(Bounds bounds) override;

    HWND EditHandle() const { return edit_; }

    std::function<void()> onChange;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Step(int direction);
    void ShowModelText();
    void LayoutParts();
    bool LeavesControl(HWND newFocus) const;
    std::string EditText() const;

    SpinEditModel model_;
    HWND edit_ = nullptr;
    HWND spin_ = nullptr;
    bool showing_ = false;
};

}  // namespace ui
