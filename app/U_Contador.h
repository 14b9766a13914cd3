#pragma once
// The frame counter: a tiny borderless window on top of all others.
#include "ui/Controls.h"
#include "ui/Form.h"

namespace app {

class TF_Contador : public ui::Form {
public:
    TF_Contador();

    ui::Panel PA_01{*this, "PA_01", {0, 0, 37, 17}, ui::BevelKind::Lowered, ui::colors::Black};
    ui::Label LB_contador{PA_01, "LB_contador", {4, 2, 29, 13}, "0000"};
};

}  // namespace app
