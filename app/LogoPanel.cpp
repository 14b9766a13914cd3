#include "app/LogoPanel.h"

#include "app/Resources.h"
#include "app/resources/ResourceIds.h"

namespace app {

void SetUpLogoPanel(ui::Picture& logo, ui::Label& version, ui::Label& createdBy, ui::Label& credit,
                    ui::Picture& emblem) {
    logo.SetBitmap(LoadJpegResource(IDR_LOGO));
    emblem.SetBitmap(LoadJpegResource(IDR_EMBLEM));
    const ui::FontSpec small{"Arial", -9, false, ui::colors::White};
    version.SetFont(small);
    version.SetTransparent(true);
    version.BringToFront();  // it lies over the foot of the logo
    createdBy.SetFont({"Arial", -9, false, ui::colors::Gray});
    credit.SetFont(small);
}

}  // namespace app
