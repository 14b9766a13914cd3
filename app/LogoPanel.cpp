/*
 * Dresses the corner panel: its pictures come from JPEG resources, and the version text is fixed
 * at build time.
 */
#include "app/LogoPanel.h"

#include "app/Resources.h"
#include "app/Version.h"
#include "app/resources/ResourceIds.h"

namespace app {

LogoPanel::LogoPanel(ui::Control& parent)
    : ui::Panel(parent, "Panel2", {0, 0, 122, 76}, ui::BevelKind::Lowered, ui::colors::Black),
      LB_version(*this, "LB_version", {66, 31, 47, 12}, "Version " LUMIGRAB_VERSION) {
    IMcapture.SetBitmap(LoadJpegResource(IDR_LOGO));
    Image2.SetBitmap(LoadJpegResource(IDR_EMBLEM));
    const ui::FontSpec small{"Arial", -9, false, ui::colors::White};
    LB_version.SetFont(small);
    LB_version.SetTransparent(true);
    // The label starts at y 31 and the logo reaches 2 + 33 = 35, so they share four rows.
    LB_version.BringToFront();  // it lies over the foot of the logo
    Label4.SetFont({"Arial", -9, false, ui::colors::Gray});
    Label7.SetFont(small);
}

}  // namespace app
