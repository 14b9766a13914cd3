#pragma once
// ui::ColorButton: a colour button with a drop-down colour picker.
//
// - The face shows ActiveColor; a click on it fires onClick.
// - A click on the arrow (the rightmost 12 pixels), Alt+Down or F4 fires
//   onBeforeDropDown, then opens the picker below the button: 40 standard colours,
//   16 custom colours, "Automatic" (AutomaticColor) and "&Other colors...", which
//   opens the system colour dialog. Choosing a colour (click, Enter or Space) sets
//   ActiveColor and fires onClick; Escape or a click elsewhere closes it unchanged.
// - SetActiveColor from the program repaints the face and fires no event.
// - The custom colours live in the current user's registry under RegKey, set by
//   the program, and are shared by every button with that key; with no key they
//   last as long as the button.
// - Clicks do not take the focus (the name box's exit must run from
//   onBeforeDropDown, not from the click); the keyboard reaches it with Tab, and
//   Space or Enter click the face. Focus events and Tag come from Control.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "ui/Control.h"
#include "ui/models/ColorPickerModel.h"

namespace ui {

// The custom colours kept in HKEY_CURRENT_USER under `key`; defaults when absent.
CustomColors LoadCustomColors(const std::string& key);
void SaveCustomColors(const std::string& key, const CustomColors& colors);

// The system colour dialog, opened fully with the custom colours.
std::optional<Color> ShowSystemColorDialog(HWND owner, Color initial, CustomColors& custom);

class ColorButton : public Control {
public:
    ColorButton(Control& parent, std::string name, Bounds bounds, Color activeColor);

    Color ActiveColor() const { return activeColor_; }
    void SetActiveColor(Color color);
    Color AutomaticColor() const { return automaticColor_; }
    void SetAutomaticColor(Color color) { automaticColor_ = color; }
    const std::string& RegKey() const { return regKey_; }
    void SetRegKey(std::string key) { regKey_ = std::move(key); }

    void SetEnabled(bool enabled) override;
    void Paint(HDC dc) override;

    // Opens the picker and returns when it closes, as a click on the arrow does.
    void DropDown();
    // The picker window while it is open, else null.
    HWND PickerWindow() const { return pickerWindow_; }

    std::function<void()> onBeforeDropDown;
    // The picker has just opened.
    std::function<void()> onDropDown;
    // The colour dialog behind "&Other colors...": the chosen colour, or none when
    // cancelled. It may change the custom colours. Replaceable for tests.
    std::function<std::optional<Color>(HWND owner, Color initial, CustomColors& custom)> colorDialog =
        ShowSystemColorDialog;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Choose(const PickerChoice& choice, const CustomColors& custom);

    Color activeColor_;
    Color automaticColor_ = colors::Black;
    std::string regKey_;
    CustomColors unkeptCustom_ = DefaultCustomColors();  // used while regKey_ is empty
    bool pressed_ = false;
    HWND pickerWindow_ = nullptr;
};

}  // namespace ui
