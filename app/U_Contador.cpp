/*
 * Builds the frame counter as a borderless tool window that stays on top, and sets its label's
 * font.
 */
#include "app/U_Contador.h"

#include "app/ProgramNames.h"

namespace app {

TF_Contador::TF_Contador()
    : ui::Form("TF_Contador", "TF_Contador", kCounterWindowTitle, 104, 17,
               {ui::FormBorder::None, /*topMost=*/true, /*toolWindow=*/true, /*centred=*/false}) {
    LB_contador.SetFont({"MS Sans Serif", -11, true, ui::colors::WindowBackground()});
}

}  // namespace app
