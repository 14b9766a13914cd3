#include "core/CaptureSettings.h"

namespace core {

namespace {

bool HasEnablingRule(SettingsField field) {
    return field == SettingsField::Border || field == SettingsField::CaptureType;
}

void SetField(SettingsView& view, const FieldSpec& spec, int value) {
    view.Set(spec.field, value);
    if (HasEnablingRule(spec.field)) view.RunEnablingRule(spec.field);
}

}  // namespace

const FieldSpec& Spec(SettingsField field) { return kSettingsFields[static_cast<std::size_t>(field)]; }

int EncodeField(const FieldSpec& spec, int value) {
    switch (spec.kind) {
    case FieldKind::ListChoice: return value < 0 ? 0 : value + 1;
    case FieldKind::Flag: return value != 0 ? 1 : 0;
    case FieldKind::Colour:
    case FieldKind::Number: break;
    }
    return value;
}

int DecodeField(const FieldSpec& spec, int stored) {
    switch (spec.kind) {
    case FieldKind::ListChoice: return stored >= 1 && stored <= spec.choices ? stored - 1 : -1;
    case FieldKind::Flag: return stored != 0 ? 1 : 0;
    case FieldKind::Colour:
    case FieldKind::Number: break;
    }
    return stored;
}

void ReadConfigSection(IniFile& ini, std::string_view name, SettingsView& view) {
    for (const FieldSpec& spec : kSettingsFields) {
        if (!ini.ValueExists(name, spec.key)) continue;
        SetField(view, spec, DecodeField(spec, ini.ReadInteger(name, spec.key, spec.readDefault)));
    }
}

void WriteConfigSection(IniFile& ini, std::string_view name, const SettingsView& view) {
    for (const FieldSpec& spec : kSettingsFields) ini.WriteInteger(name, spec.key, EncodeField(spec, view.Get(spec.field)));
}

void ApplyBuiltInConfig(SettingsView& view) {
    for (const FieldSpec& spec : kSettingsFields) SetField(view, spec, spec.builtIn);
}

}  // namespace core
