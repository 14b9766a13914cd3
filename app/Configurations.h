#pragma once
// The configuration page's controls seen as the thirteen fields of a configuration,
// with the change tracking of the tracked controls. The handlers of the page are
// members of TF_Principal, defined in Configurations.cpp.
#include <array>
#include <variant>

#include "core/CaptureSettings.h"
#include "core/Configurations.h"
#include "ui/ColorButton.h"
#include "ui/Controls.h"
#include "ui/SpinEdit.h"

namespace app {

class TF_Principal;

// One control holding one field's value.
class FieldControl {
public:
    using Widget = std::variant<ui::ComboBox*, ui::ColorButton*, ui::SpinEdit*, ui::CheckBox*>;
    FieldControl(core::SettingsField field, Widget widget) : field_(field), widget_(widget) {}

    core::SettingsField Field() const { return field_; }
    ui::Control& Control() const;
    // The value as saved: a spin edit's clamped into its range.
    int Value() const;
    // The value as the user left it, for the change mark: a spin edit's as typed.
    int Typed() const;
    void SetValue(int value);
    // Colour buttons mark a change by their clicks instead.
    bool Tracked() const { return !std::holds_alternative<ui::ColorButton*>(widget_); }

private:
    core::SettingsField field_;
    Widget widget_;
};

class ConfigurationPage : public core::SettingsView {
public:
    explicit ConfigurationPage(TF_Principal& principal);

    int Get(core::SettingsField field) const override;
    void Set(core::SettingsField field, int value) override;
    void RunEnablingRule(core::SettingsField field) override;

    // Tracked controls remember their value on entry and show the mark on leaving changed.
    void TrackChanges();

private:
    const FieldControl& Of(core::SettingsField field) const { return controls_[std::size_t(field)]; }
    void Left(const FieldControl& control);

    TF_Principal& principal_;
    std::array<FieldControl, core::kSettingsFields.size()> controls_;
    core::ChangeTracker tracker_;
};

}  // namespace app
