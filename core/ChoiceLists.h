#pragma once
// The items of the configuration page's choice lists, in list order. An item's
// position is what a configuration stores and what the capture reads, so each list
// is written once, here: adding an item is one line of its table.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

template <class Choice>
struct ListItem {
    Choice choice;
    std::string_view text;
};

enum class PaletteChoice { BlackWhite, GrayShades, OptimizedColors };
inline constexpr ListItem<PaletteChoice> kPaletteItems[] = {
    {PaletteChoice::BlackWhite, "BLACK/WHITE"},
    {PaletteChoice::GrayShades, "GRAYSCALE (256 SHADES)"},
    {PaletteChoice::OptimizedColors, "OPTIMIZED (256 COLORS)"},
};

enum class DitheringChoice { Nearest, JarvisJudiceNinke, Burkes };
inline constexpr ListItem<DitheringChoice> kDitheringItems[] = {
    {DitheringChoice::Nearest, "NEAREST"},
    {DitheringChoice::JarvisJudiceNinke, "JARVIS, JUDICE & NINKE"},
    {DitheringChoice::Burkes, "BURKES"},
};

// None stands for no selection; it has no item.
// A real-time animation records as an animation does, but its grabs keep to a
// steady clock and its frames last as long as they did on the screen.
enum class CaptureType { None = -1, Animation, StillImage, RealTimeAnimation };
inline constexpr ListItem<CaptureType> kCaptureTypeItems[] = {
    {CaptureType::Animation, "ANIMATION"},
    {CaptureType::StillImage, "STILL IMAGE"},
    {CaptureType::RealTimeAnimation, "REAL-TIME ANIMATION"},
};

// The choice at a list position; none outside the list (-1 is no selection).
template <class Choice, std::size_t N>
constexpr std::optional<Choice> ChoiceAt(const ListItem<Choice> (&items)[N], int position) {
    if (position < 0 || position >= int(N)) return std::nullopt;
    return items[position].choice;
}

// The list position of a choice; -1 when the list does not hold it.
template <class Choice, std::size_t N>
constexpr int PositionOf(const ListItem<Choice> (&items)[N], Choice choice) {
    for (std::size_t i = 0; i < N; ++i)
        if (items[i].choice == choice) return int(i);
    return -1;
}

template <class Choice, std::size_t N>
std::vector<std::string> TextsOf(const ListItem<Choice> (&items)[N]) {
    std::vector<std::string> texts;
    for (const ListItem<Choice>& item : items) texts.emplace_back(item.text);
    return texts;
}

}  // namespace core
