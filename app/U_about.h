#pragma once
// The about box: the logo panel and the fading credit lines; any click closes it.
#include <array>
#include <string_view>

#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/TextFader.h"

namespace app {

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

    ui::Panel Panel2{*this, "Panel2", {0, 0, 122, 76}, ui::BevelKind::Lowered, ui::colors::Black};
    ui::Picture IMcapture{Panel2, "IMcapture", {2, 2, 119, 33}};
    ui::Label LB_version{Panel2, "LB_version", {66, 31, 47, 12}, "Version 1.1"};
    ui::Label Label4{Panel2, "Label4", {4, 49, 47, 12}, "Created by"};
    ui::Label Label7{Panel2, "Label7", {4, 61, 86, 12}, "Lumigrab developers"};
    ui::Picture Image2{Panel2, "Image2", {93, 55, 23, 15}};
    ui::Bevel Bevel1{*this, "Bevel1", {120, 0, 315, 76}, ui::BevelShape::Frame};
    ui::TextFader TextFader1{*this, "TextFader1", {124, 2, 307, 72}};
};

}  // namespace app
