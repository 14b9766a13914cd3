#pragma once
// The drop-down colour picker of the colour button, without a window.
//
// Layout, top to bottom: the "Automatic" button, 5 rows of 8 standard colours,
// 2 rows of 8 custom colours, the "&Other colors..." button. PickerLayout places
// the items in client pixels and hit-tests points; ColorPickerModel keeps the
// custom colours and the focused item, moves the focus with the arrow keys and
// tells what choosing an item means. The custom colours are kept between runs as
// text (SerializeCustomColors / ParseCustomColors) in the user's registry.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/Color.h"
#include "gfx/Rect.h"

namespace ui {

constexpr std::size_t kGridColumns = 8;
constexpr std::size_t kStandardColorCount = 40;
constexpr std::size_t kCustomColorCount = 16;

struct StandardColor {
    const char* name;
    gfx::Color color;
};
extern const std::array<StandardColor, kStandardColorCount> kStandardColors;

using CustomColors = std::array<gfx::Color, kCustomColorCount>;
constexpr CustomColors DefaultCustomColors() {
    CustomColors colors{};
    colors.fill(gfx::kWhite);
    return colors;
}

// The value under a colour button's registry key that holds its custom colours.
inline constexpr const char* kCustomColorsRegValue = "CustomColors";

// Sixteen RRGGBB hex numbers joined by commas.
std::string SerializeCustomColors(const CustomColors& colors);
// Entries that are missing or malformed keep their default.
CustomColors ParseCustomColors(std::string_view text);

struct PickerItem {
    enum class Kind { None, Automatic, Standard, Custom, Other };
    Kind kind = Kind::None;
    std::size_t index = 0;  // cell number for Standard and Custom

    static PickerItem Automatic() { return {Kind::Automatic, 0}; }
    static PickerItem Standard(std::size_t i) { return {Kind::Standard, i}; }
    static PickerItem Custom(std::size_t i) { return {Kind::Custom, i}; }
    static PickerItem Other() { return {Kind::Other, 0}; }
    explicit operator bool() const { return kind != Kind::None; }
    friend bool operator==(const PickerItem&, const PickerItem&) = default;
};

using PickerRect = gfx::Rect;

// Client-pixel geometry of the picker window.
struct PickerLayout {
    static constexpr int kMargin = 4;
    static constexpr int kCell = 18;
    static constexpr int kButtonHeight = 22;
    static constexpr int kGap = 6;

    static constexpr int Width() { return 2 * kMargin + int(kGridColumns) * kCell; }
    static constexpr int StandardTop() { return kMargin + kButtonHeight + kGap; }
    static constexpr int CustomTop() { return StandardTop() + 5 * kCell + kGap; }
    static constexpr int OtherTop() { return CustomTop() + 2 * kCell + kGap; }
    static constexpr int Height() { return OtherTop() + kButtonHeight + kMargin; }

    static PickerRect ItemRect(PickerItem item);
    static PickerItem HitTest(int x, int y);
};

// What choosing an item asks of the button.
struct PickerChoice {
    enum class Kind { Color, OpenColorDialog };
    Kind kind = Kind::Color;
    gfx::Color color = gfx::kBlack;
};

// The colour button itself: the face, and the drop-down arrow along its right edge.
enum class ColorButtonPart { Face, Arrow };
constexpr int kDropDownArrowWidth = 12;
constexpr ColorButtonPart HitColorButton(int buttonWidth, int x) {
    return x >= buttonWidth - kDropDownArrowWidth ? ColorButtonPart::Arrow : ColorButtonPart::Face;
}

class ColorPickerModel {
public:
    explicit ColorPickerModel(gfx::Color automaticColor = gfx::kBlack, CustomColors custom = DefaultCustomColors())
        : automatic_(automaticColor), custom_(custom) {}

    gfx::Color AutomaticColor() const { return automatic_; }
    const CustomColors& Custom() const { return custom_; }
    void SetCustom(const CustomColors& colors) { custom_ = colors; }

    // The colour a cell shows; none for the two buttons.
    std::optional<gfx::Color> ColorOf(PickerItem item) const;

    // Focus starts on the cell showing the current colour (standard cells first),
    // on "Automatic" when it is the automatic colour and no cell shows it.
    void Open(gfx::Color current);
    PickerItem Focused() const { return focused_; }
    void SetFocused(PickerItem item);

    enum class Move { Left, Right, Up, Down };
    void MoveFocus(Move move);

    std::optional<PickerChoice> Choose(PickerItem item) const;
    std::optional<PickerChoice> ChooseFocused() const { return Choose(focused_); }

private:
    gfx::Color automatic_;
    CustomColors custom_;
    PickerItem focused_;
    std::size_t column_ = 0;  // kept while the focus visits the two buttons
};

}  // namespace ui
