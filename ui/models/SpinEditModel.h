#pragma once
// The state of a numeric spin edit, without a window.
//
//   SpinEditModel edit(-5000, 5000, 50);   // range and step; starts at the minimum
//   edit.SetText("12345")                  // what the user left in the box, as typed
//   edit.Value()                           // the box read as a number, not yet clamped
//   edit.Leave()                           // the box loses focus: clamp and rewrite
//   edit.SetValue(v)                       // from the program: clamped at once
//   edit.StepUp() / edit.StepDown()        // the spin buttons and the arrow keys
//   SpinEditModel::AcceptsTyping(...)      // may this key go into the box?
#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

class SpinEditModel {
public:
    // The user may type at most this many characters; longer values come from the buttons.
    static constexpr std::size_t kMaxTypedLength = 4;

    SpinEditModel(int minValue, int maxValue, int increment);
    SpinEditModel(int minValue, int maxValue, int increment, int initial);

    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    int Increment() const { return increment_; }

    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    // The box read as an integer; text that is not one reads as the minimum.
    int Value() const;
    // Clamped into the range, then shown.
    void SetValue(int value);

    void StepUp();
    void StepDown();

    // Leaving the box: the value left in it is clamped and shown in its plain form.
    void Leave() { SetValue(Value()); }

    int Clamp(int value) const;

    // Whether typing `ch` over the selection [selStart, selEnd) of `text` is allowed:
    // digits anywhere, a minus sign in front when the range has negatives, and never
    // more than kMaxTypedLength characters in the box.
    bool AcceptsTyping(std::string_view text, std::size_t selStart, std::size_t selEnd, char ch) const;

private:
    int min_;
    int max_;
    int increment_;
    std::string text_;
};

}  // namespace ui
