/*
 * Moves capture settings between a SettingsView and an INI section, and can fill the view with
 * built-in values. Each path walks kSettingsFields in order, EncodeField and DecodeField translate
 * the stored numbers, and SetField runs a field's enabling rule, if it has one, right after its
 * value is set.
 */
#include "core/CaptureSettings.h"

namespace core {

namespace {

bool HasEnablingRule(SettingsField field) {
    return field == SettingsField::Border || field == SettingsField::CaptureType;
}

void SetField(SettingsView& view, const FieldInfo& info, int value) {
    view.Set(info.field, value);
    if (HasEnablingRule(info.field)) view.RunEnablingRule(info.field);
}

}  // namespace

int EncodeField(const FieldInfo& info, int value) {
    switch (info.kind) {
    case FieldKind::ListChoice: return value < 0 ? 0 : value + 1;
    case FieldKind::Flag: return value != 0 ? 1 : 0;
    case FieldKind::Colour:
    case FieldKind::Number: break;
    }
    return value;
}

int DecodeField(const FieldInfo& info, int stored) {
    switch (info.kind) {
    // Stored choices count from 1 and 0 means none: with 3 choices, 3 gives 2, while 0 and 4 both
    // give -1.
    case FieldKind::ListChoice: return stored >= 1 && stored <= info.choices ? stored - 1 : -1;
    case FieldKind::Flag: return stored != 0 ? 1 : 0;
    case FieldKind::Colour:
    case FieldKind::Number: break;
    }
    return stored;
}

void ReadConfigSection(IniFile& ini, std::string_view name, SettingsView& view) {
    for (const FieldInfo& info : kSettingsFields) {
        // A key that is missing leaves the view's value as it was.
        if (!ini.ValueExists(name, info.key)) continue;
        SetField(view, info, DecodeField(info, ini.ReadInteger(name, info.key, info.readDefault)));
    }
}

void WriteConfigSection(IniFile& ini, std::string_view name, const SettingsView& view) {
    for (const FieldInfo& info : kSettingsFields) ini.WriteInteger(name, info.key, EncodeField(info, view.Get(info.field)));
}

void ApplyBuiltInConfig(SettingsView& view) {
    for (const FieldInfo& info : kSettingsFields) SetField(view, info, info.builtIn);
}

}  // namespace core
