#pragma once
// The thirteen values of one configuration, described once: how each is keyed and
// encoded in the settings file, what it reads as when its text is no number, and
// its value in the built-in configuration. Reading, writing and the built-in
// configuration walk this table over a view of the page's controls.
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "core/ChoiceLists.h"
#include "core/IniFile.h"

namespace core {

enum class SettingsField {
    Border, InnerColor, OuterColor, Palette, Dithering, Contrast, Lightness, Darkness, Noise, Invert,
    CaptureType, CaptureInterval, GifInterval,
};

// How a field's value (what its control holds) is written:
//   ListChoice  the position from 0, -1 for none; written from 1, 0 for none
//   Colour      the colour with red in the low byte, written as a signed integer
//   Number      the spin edit's integer
//   Flag        0 or 1
enum class FieldKind { ListChoice, Colour, Number, Flag };

struct FieldInfo {
    SettingsField field;
    std::string_view key;
    FieldKind kind;
    int readDefault;  // a key that is present but holds no integer, as written in the file
    int builtIn;      // the built-in configuration, as a field value
    int choices;      // ListChoice: how many items the list holds
};

inline constexpr std::array<FieldInfo, 13> kSettingsFields = {{
    {SettingsField::Border, "Border", FieldKind::ListChoice, 1, 2, 3},
    {SettingsField::InnerColor, "Inner Color", FieldKind::Colour, 16777215, 16777215, 0},
    {SettingsField::OuterColor, "Outer Color", FieldKind::Colour, 0, 0, 0},
    {SettingsField::Palette, "Palette", FieldKind::ListChoice, 1, PositionOf(kPaletteItems, PaletteChoice::GrayShades),
     int(std::size(kPaletteItems))},
    {SettingsField::Dithering, "Dithering", FieldKind::ListChoice, 1,
     PositionOf(kDitheringItems, DitheringChoice::Nearest), int(std::size(kDitheringItems))},
    {SettingsField::Contrast, "Contrast", FieldKind::Number, 0, 350, 0},
    {SettingsField::Lightness, "Lightness", FieldKind::Number, 0, -50, 0},
    {SettingsField::Darkness, "Darkness", FieldKind::Number, 0, -50, 0},
    {SettingsField::Noise, "Noise", FieldKind::Number, 0, 0, 0},
    {SettingsField::Invert, "Invert", FieldKind::Flag, 0, 0, 0},
    {SettingsField::CaptureType, "Capture Type", FieldKind::ListChoice, 1,
     PositionOf(kCaptureTypeItems, CaptureType::StillImage), int(std::size(kCaptureTypeItems))},
    {SettingsField::CaptureInterval, "Capture Interval", FieldKind::Number, 10, 100, 0},
    {SettingsField::GifInterval, "GIF Interval", FieldKind::Number, 10, 200, 0},
}};

constexpr bool TableFollowsFieldOrder() {
    for (std::size_t i = 0; i < kSettingsFields.size(); ++i)
        if (static_cast<std::size_t>(kSettingsFields[i].field) != i) return false;
    return true;
}
static_assert(TableFollowsFieldOrder(), "one row per field, in the order of SettingsField");

// The controls of the configuration page, one integer value per field.
class SettingsView {
public:
    virtual ~SettingsView() = default;
    virtual int Get(SettingsField field) const = 0;
    // Numbers are clamped by their controls.
    virtual void Set(SettingsField field, int value) = 0;
    // Border and capture type enable other controls; this runs that rule as a user's change would.
    virtual void RunEnablingRule(SettingsField field) = 0;
};

// Between a field value and the integer in the file.
int EncodeField(const FieldInfo& info, int value);
int DecodeField(const FieldInfo& info, int stored);

// Sets the controls from the keys the section holds; a missing key leaves its
// control as it was.
void ReadConfigSection(IniFile& ini, std::string_view name, SettingsView& view);
// Writes all thirteen keys in table order. Throws IniWriteError.
void WriteConfigSection(IniFile& ini, std::string_view name, const SettingsView& view);
void ApplyBuiltInConfig(SettingsView& view);

}  // namespace core
