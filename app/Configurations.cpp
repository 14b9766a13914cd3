// The configuration page: the settings file, loading, saving and deleting named
// configurations, the enabling rules, the change mark and the page guard.
#include "app/Configurations.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CaptureWorkflow.h"
#include "app/FlagScope.h"
#include "app/U_Principal.h"
#include "ui/Dialogs.h"
#include "ui/Unicode.h"

namespace app {

namespace {

using Field = core::SettingsField;

constexpr char kUnencodableNameMessage[] = "Can't save this name: the settings file can't hold all of its characters.";

// Merges several lambdas into one overload set, so that std::visit picks the one for the control
// type held. A control type without a matching lambda fails to compile.
template <typename... F>
struct Visitor : F... {
    using F::operator()...;
};

// Goes through UTF-16 so that letters beyond ASCII are raised too: "é" becomes "É". An empty text
// skips the call.
std::string UpperCase(std::string_view text) {
    std::wstring wide = ui::Wide(text);
    if (!wide.empty()) ::CharUpperBuffW(wide.data(), DWORD(wide.size()));
    return ui::Utf8(wide);
}

}  // namespace

// One control per field

ui::Control& FieldControl::Control() const {
    // All the lambda's instances must return the same type, hence the explicit base pointer.
    return *std::visit([](auto* widget) -> ui::Control* { return widget; }, widget_);
}

// A list without a choice gives -1. A spin edit with a range of 0 to 100 and 150 typed in gives
// 100, while Typed gives 150.
int FieldControl::Value() const {
    return std::visit(Visitor{
                          [](ui::ComboBox* list) { return list->ItemIndex(); },
                          [](ui::ColorButton* button) { return static_cast<int>(button->ActiveColor()); },
                          [](ui::SpinEdit* box) { return std::clamp(box->Value(), box->MinValue(), box->MaxValue()); },
                          [](ui::CheckBox* check) { return check->Checked() ? 1 : 0; },
                      },
                      widget_);
}

int FieldControl::Typed() const {
    if (auto* const* box = std::get_if<ui::SpinEdit*>(&widget_)) return (*box)->Value();
    return Value();
}

void FieldControl::SetValue(int value) {
    // A list index outside the items selects nothing: with three items, 3 becomes -1. Spin edits
    // take the value unclamped, as Value clamps it on reading, and any number but 0 checks a box.
    std::visit(Visitor{
                   [&](ui::ComboBox* list) { list->SetItemIndex(value >= 0 && value < list->ItemCount() ? value : -1); },
                   [&](ui::ColorButton* button) { button->SetActiveColor(static_cast<ui::Color>(value)); },
                   [&](ui::SpinEdit* box) { box->SetValue(value); },
                   [&](ui::CheckBox* check) { check->SetChecked(value != 0); },
               },
               widget_);
}

// The page as a configuration

ConfigurationPage::ConfigurationPage(TF_Principal& p)
    : principal_(p),
      controls_{{
          {Field::Border, &p.CB_border},
          {Field::InnerColor, &p.CB_inner},
          {Field::OuterColor, &p.CB_outer},
          {Field::Palette, &p.CB_palette},
          {Field::Dithering, &p.CB_dith},
          {Field::Contrast, &p.SE_contrast},
          {Field::Lightness, &p.SE_Lightness},
          {Field::Darkness, &p.SE_Darkness},
          {Field::Noise, &p.SE_Noise},
          {Field::Invert, &p.CB_Invert},
          {Field::CaptureType, &p.CB_type},
          {Field::CaptureInterval, &p.RX_int_cap},
          {Field::GifInterval, &p.RX_int_gif},
      }} {
    // Of, Set and the change tracker use the field's number as the array index. A control added or
    // moved out of enum order would read and write another field's value, so it stops the
    // program's start instead.
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (std::size_t(controls_[i].Field()) != i) throw std::logic_error("configuration controls out of field order");
}

int ConfigurationPage::Get(Field field) const { return Of(field).Value(); }

void ConfigurationPage::Set(Field field, int value) { controls_[std::size_t(field)].SetValue(value); }

void ConfigurationPage::RunEnablingRule(Field field) {
    // Only these two fields decide which other controls are enabled; for the rest the call does
    // nothing.
    if (field == Field::Border) principal_.CB_borderChange();
    if (field == Field::CaptureType) principal_.CB_typeChange();
}

void ConfigurationPage::TrackChanges() {
    for (std::size_t slot = 0; slot < controls_.size(); ++slot) {
        const FieldControl& control = controls_[slot];
        if (!control.Tracked()) continue;
        // The handlers keep this and a slot number, so the page object must stay at its address
        // while the controls live. They also replace any enter or exit handler set on these
        // controls before.
        control.Control().onEnter = [this, slot] { tracker_.Remember(slot, controls_[slot].Typed()); };
        control.Control().onExit = [this, slot] { Left(controls_[slot]); };
    }
}

void ConfigurationPage::Left(const FieldControl& control) {
    // A border list left without a choice takes the first one; its rule does not run for that.
    if (control.Field() == Field::Border && principal_.CB_border.ItemIndex() < 0) principal_.CB_border.SetItemIndex(0);
    // Compares the typed value, so 150 changed to 160 counts even if both are saved as 100. The
    // border's fallback has already run, so an entry at -1 is compared with 0.
    if (tracker_.Changed(std::size_t(control.Field()), control.Typed())) principal_.ShowChangeMark();
}

// The main window's part

void TF_Principal::ConnectConfigurationHandlers() {
    CB_config.onEnter = [this] { CB_configEnter(); };
    CB_config.onExit = [this] { CB_configExit(); };
    CB_config.onKeyPress = [this](char& key) { CB_configKeyPress(key); };
    BT_save.onClick = [this] { BT_saveClick(); };
    BT_delete.onClick = [this] { BT_deleteClick(); };
    CB_border.onChange = [this] { CB_borderChange(); };
    CB_type.onChange = [this] { CB_typeChange(); };
    CB_inner.onClick = [this] { CB_innerClick(); };
    CB_outer.onClick = [this] { CB_outerClick(); };
    PC_01.onChanging = [this] { return PC_01Changing(); };
    PC_01.onChange = [this] { PC_01Change(); };
    // The name box is not a tracked field, so its enter and exit handlers set above survive this
    // call. The tracked border and type lists keep their onChange, which is separate from enter
    // and exit.
    configPage_.TrackChanges();
}

void TF_Principal::ReadStartupSettings() {
    core::IniFile ini(settings_);
    const core::ProgramValues values = core::ReadProgramValues(ini);
    FrameLimit = values.frameLimit;
    // The list must be complete before the stored position is checked against its count. The
    // built-in configuration comes last, after the stored names.
    CB_config.ClearItems();
    for (const std::string& name : core::ReadConfigNames(ini)) CB_config.AddItem(name);
    CB_config.AddItem(core::kBuiltInConfigName);
    // Stored positions count from 1; one outside the list selects nothing. Compared
    // before the subtraction, which the lowest int would overflow.
    const auto indexOf = [](int position, int count) { return position >= 1 && position <= count ? position - 1 : -1; };
    // With four entries, a stored 1 selects index 0 and a stored 4 selects index 3, while 0 and 5
    // select nothing.
    CB_config.SetItemIndex(indexOf(values.lastConfiguration, CB_config.ItemCount()));
    CB_hotkey.SetItemIndex(indexOf(values.lastHotkey, CB_hotkey.ItemCount()));
}

void TF_Principal::WriteExitSettings() {
    core::IniFile ini(settings_);
    // The reverse of the reading at start-up: index 0 is stored as 1, and no selection, -1, as 0,
    // which reads back as no selection.
    core::WriteProgramValues(ini, {FrameLimit, CB_config.ItemIndex() + 1, CB_hotkey.ItemIndex() + 1});
}

void TF_Principal::ReadConfigSection(const std::string& name) {
    core::IniFile ini(settings_);
    core::ReadConfigSection(ini, name, configPage_);
}

void TF_Principal::ApplyBuiltInConfig() { core::ApplyBuiltInConfig(configPage_); }

void TF_Principal::WriteConfigSection(const std::string& name) {
    core::IniFile ini(settings_);
    core::WriteConfigSection(ini, name, configPage_);
}

void TF_Principal::WriteConfigNames() {
    std::vector<std::string> names;
    for (int i = 0; i < CB_config.ItemCount(); ++i) names.push_back(CB_config.Item(i));
    core::IniFile ini(settings_);
    // Hands over the list as it stands, built-in entry included, along with that entry's name so
    // that the two kinds can be told apart.
    core::WriteConfigNames(ini, names, core::kBuiltInConfigName);
}

// Remembered so that CB_configExit can tell a switch to another configuration from leaving the box
// with the same name.
void TF_Principal::CB_configEnter() { nameOnEntry_ = CB_config.Text(); }

void TF_Principal::CB_configKeyPress(char& key) {
    // Enter loads at once, while the focus stays in the box.
    if (key == '\r') CB_configExit();
}

// The load: leaving the name box, Enter in it, start-up and after a delete.
void TF_Principal::CB_configExit() {
    // PC_01Change sets this flag while it moves the focus, as a load at that point would overwrite
    // the unsaved values on the page.
    if (ConfigLoaderSuppressed) return;
    const std::string name = UpperCase(CB_config.Text());
    if (core::IsBlankName(name)) return;
    if (const int listed = CB_config.IndexOf(name); listed >= 0) {
        // Selects the entry only when its spelling differs from the text: with "ABC" listed, a
        // typed "abc" becomes "ABC". A name not found is added in upper case and selected.
        if (CB_config.Item(listed) != CB_config.Text()) CB_config.SetItemIndex(listed);
    } else {
        CB_config.SetItemIndex(CB_config.AddItem(name));
    }

    core::IniFile ini(settings_);
    // Read again because the selection above may have changed the text; the section is looked up
    // by the name as listed.
    const std::string shown = CB_config.Text();
    if (shown == core::kBuiltInConfigName) {
        ApplyBuiltInConfig();
    } else if (ini.SectionExists(shown)) {
        ReadConfigSection(shown);
    }  // else a new name: the page keeps its values for a later save
    // Pruning follows the load, when the selection is settled, and shares the settings object
    // opened above.
    PruneConfigList(ini);
    // The mark goes only if the name differs from the one on entry. Loading the same name again
    // leaves it showing.
    if (CB_config.Text() != nameOnEntry_) LB_changed.Hide();
}

void TF_Principal::PruneConfigList(core::IniFile& ini) {
    std::vector<std::string> names;
    for (int i = 0; i < CB_config.ItemCount(); ++i) names.push_back(CB_config.Item(i));
    const int selected = CB_config.ItemIndex();
    // A name counts as saved when its section holds a "Border" value. The selected index goes
    // along, so that a new name still being edited can be treated apart from the other unsaved
    // ones.
    const auto drop = core::EntriesToPrune(names, selected < 0 ? std::nullopt : std::optional<std::size_t>(selected),
                                           core::kBuiltInConfigName,
                                           [&](const std::string& name) { return ini.ValueExists(name, "Border"); });
    // Each removal moves the later entries down by one, so this relies on drop giving higher
    // indexes first: for 1 and 3, removing 1 first would turn the old entry 3 into 2.
    for (std::size_t index : drop) CB_config.RemoveItem(int(index));
}

void TF_Principal::BT_saveClick() {
    // All the checks come before the first change to the list or the file, so a refused save
    // leaves both as they were.
    const std::string name = CB_config.Text();
    if (name == core::kBuiltInConfigName) {
        ui::ShowWarning("Can't change these configuration");
        return;
    }
    if (core::IsBlankName(name)) return;
    if (!core::IsStorableConfigName(name)) {
        ui::ShowWarning(core::kUnstorableNameMessage);
        return;
    }
    if (!settings_.CanHold(name)) {
        ui::ShowWarning(kUnencodableNameMessage);
        return;
    }
    // A name already listed adds no entry, which is why the limit check needs to know it. The
    // count passed includes the built-in entry.
    const bool listed = CB_config.IndexOf(name) >= 0;
    if (core::SaveWouldExceedLimit(std::size_t(CB_config.ItemCount()), listed)) {
        ui::ShowWarning(core::TooManyConfigurationsMessage());
        return;
    }
    if (!listed) CB_config.SetItemIndex(CB_config.AddItem(name));
    WriteConfigNames();
    // Selects the entry by name, so that the section is written under the spelling in the list
    // rather than the one typed.
    CB_config.SetItemIndex(CB_config.IndexOf(name));
    WriteConfigSection(CB_config.Item(CB_config.ItemIndex()));
    // Only a save that reached the file clears the mark.
    LB_changed.Hide();
    ui::ShowInformation("Configuration " + CB_config.Text() + " saved.");
}

void TF_Principal::BT_deleteClick() {
    const std::string name = CB_config.Text();
    if (name == core::kBuiltInConfigName) {
        ui::ShowWarning("Can't delete these configuration");
        return;
    }
    if (core::IsBlankName(name)) return;
    const int index = CB_config.IndexOf(name);
    // Selecting the match makes the removal below hit the right entry. A name not listed is still
    // looked up in the file as typed.
    if (index >= 0) CB_config.SetItemIndex(index);
    const std::string section = index >= 0 ? CB_config.Item(index) : name;
    // Built before the removal, while the name is still at hand; the selection and the text change
    // afterwards.
    const std::string message = "Configuration " + section + " deleted.";

    core::IniFile ini(settings_);
    // The section goes before the list of names is rewritten, so the names on file match what the
    // box still offers.
    if (ini.HasSection(section)) ini.EraseSection(section);
    if (CB_config.ItemIndex() >= 0) CB_config.RemoveItem(CB_config.ItemIndex());
    WriteConfigNames();
    ui::ShowInformation(message);
    // The built-in entry can't be deleted, which leaves something to select here. The direct call
    // then loads that first entry, as if the name box had been left.
    CB_config.SetItemIndex(0);
    CB_configExit();
}

// Border: "WITHOUT" enables no colour, "1 BORDER" the outer one, "2 BORDERS" both.
void TF_Principal::CB_borderChange() {
    const int border = CB_border.ItemIndex();
    // Without a choice the buttons keep their present state, so a list cleared by an unknown
    // stored value disables nothing.
    if (border < 0) return;
    CB_inner.SetEnabled(border == 2);
    SB_inner.SetEnabled(border == 2);
    CB_outer.SetEnabled(border >= 1);
    SB_outer.SetEnabled(border >= 1);
}

// A still image has no intervals; a real-time animation takes its delays from the clock.
void TF_Principal::CB_typeChange() {
    using core::CaptureType;
    // An index without a choice gives an empty optional, which differs from every type, so both
    // intervals are then enabled.
    const auto type = core::ChoiceAt(core::kCaptureTypeItems, CB_type.ItemIndex());
    RX_int_cap.SetEnabled(type != CaptureType::StillImage);
    RX_int_gif.SetEnabled(type != CaptureType::StillImage && type != CaptureType::RealTimeAnimation);
}

bool TF_Principal::PC_01Changing() {
    // Not during a colour pick or an animation.
    const CaptureState& capture = capture_->State();
    // Returning false keeps the present page. A still capture or a recording already told to stop
    // does not block the change here.
    if (capture.pick != ColorPick::None || capture.phase == CapturePhase::Recording) return false;
    // Page 0 is the configuration page, so the mark holds the user back only when leaving that
    // page.
    if (PC_01.ActivePageIndex() == 0 && ConfigChanged()) {
        ui::ShowWarning("Configuration not saved!");
        return false;
    }
    return true;
}

// Leaving the page moves the focus out of it, and that control's exit may only now
// have shown the mark: then back to the page, without loading on the way.
void TF_Principal::PC_01Change() {
    if (!ConfigChanged()) return;
    {
        // The inner block ends the suppression before the message box opens, so the name box loads
        // normally again from then on.
        FlagScope suppressed(ConfigLoaderSuppressed);
        PC_01.SetActivePage(0);
        if (CB_border.CanFocus()) CB_border.SetFocus();
    }
    ui::ShowWarning("Configuration not saved!");
}

}  // namespace app
