#pragma once
// The black corner panel with the logo, version and credit, shared by the main
// window and the about box.
#include "ui/Controls.h"

namespace app {

inline constexpr char kCreditLine[] = "Lumigrab developers";

class LogoPanel : public ui::Panel {
public:
    explicit LogoPanel(ui::Control& parent);

    ui::Picture IMcapture{*this, "IMcapture", {2, 2, 119, 33}};
    ui::Label LB_version;
    ui::Label Label4{*this, "Label4", {4, 49, 47, 12}, "Created by"};
    ui::Label Label7{*this, "Label7", {4, 61, 86, 12}, kCreditLine};
    ui::Picture Image2{*this, "Image2", {93, 55, 23, 15}};
};

}  // namespace app
