/*
 * Declares the about box, a form that sets the logo panel beside a fader for kAboutLines.
 */
#pragma once
// The about box: the logo panel and the fading credit lines; any click closes it.
#include <array>
#include <string_view>

#include "app/LogoPanel.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/TextFader.h"

namespace app {

// The size is fixed at 16: a longer list does not compile, and a shorter one is filled up with
// empty lines at its end.
inline constexpr std::array<std::string_view, 16> kAboutLines = {
    "",
    "Lumigrab by the Lumigrab developers",
    "",
    "Virtual TI emulator by its authors",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "Questions, Comments or Bugs? ",
    "See the project's issue tracker",
    "",
    "",
    "",
};

class TF_About : public ui::Form {
public:
    explicit TF_About(HWND owner);

    void FormShow();
    void FormClose(ui::CloseAction& action);
    void IMcaptureClick() { Close(); }
    void TextFader1Click() { Close(); }

    LogoPanel Panel2{*this};
    ui::Bevel Bevel1{*this, "Bevel1", {120, 0, 315, 76}, ui::BevelShape::Frame};
    // Fits inside the frame of Bevel1: x 124 to 431 within 120 to 435.
    ui::TextFader TextFader1{*this, "TextFader1", {124, 2, 307, 72}};
};

}  // namespace app
