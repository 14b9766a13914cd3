#pragma once
// The black corner panel with the logo, version and credit, shared by the main
// window and the about box.
#include "ui/Controls.h"

namespace app {

inline constexpr char kCreditLine[] = "Lumigrab developers";

void SetUpLogoPanel(ui::Picture& logo, ui::Label& version, ui::Label& createdBy, ui::Label& credit,
                    ui::Picture& emblem);

}  // namespace app
