#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace core {

enum class CalculatorModel { None, TI82, TI83, TI83Plus, TI85, TI86, TI89, TI92, TI92Plus };

// The eight models in the order the model tests try them.
inline constexpr std::array<CalculatorModel, 8> kAllModels = {
    CalculatorModel::TI82, CalculatorModel::TI83Plus, CalculatorModel::TI83, CalculatorModel::TI85,
    CalculatorModel::TI86, CalculatorModel::TI89,     CalculatorModel::TI92Plus, CalculatorModel::TI92};

// The text an emulator title carries for the model ("TI-83+"); empty for None.
std::string_view ModelTitleText(CalculatorModel model);
// The indicator label text ("TI-83 Plus"); empty for None.
std::string_view ModelDisplayName(CalculatorModel model);

// The emulator's title marker, compared upper-cased.
inline constexpr std::string_view kEmulatorMarker = "VIRTUAL TI";
// Titles are read through a 255-byte buffer, so at most this many characters count.
inline constexpr std::size_t kTitleLimit = 254;

// ASCII-only upper-casing, as the title test does.
std::string AsciiUpper(std::string_view text);

// Model named by a title, tested case-sensitively in the fixed order; None if no text matches.
CalculatorModel ModelFromTitle(std::string_view title);

struct Detection {
    std::optional<std::size_t> index;  // position in the list of the emulator's entry
    CalculatorModel model = CalculatorModel::None;
};

// Walks titles from the top of the Z order; the first that holds the marker in any
// letter case is the emulator's. Empty titles never match; titles are cut to the limit.
Detection DetectEmulator(std::span<const std::string> titlesTopFirst);

}  // namespace core
