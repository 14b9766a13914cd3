#pragma once
// The LCD grab from the real screen.
#include <optional>

#include "app/Services.h"
#include "core/LcdGeometry.h"
#include "ui/DibDraw.h"

namespace app {

class ScreenGrabber : public LcdGrabber {
public:
    bool ScreenShotActiveWindow(gfx::Bitmap& bitmap, const GrabSettings& settings) override;

private:
    // The framed picture, kept between grabs: the screen is copied straight into the
    // LCD's place and the rings stay drawn while the layout and colours stay.
    struct Rings {
        core::GrabLayout layout;
        gfx::Color inner, outer;
    };
    std::optional<ui::DibCanvas> canvas_;
    std::optional<Rings> drawn_;
};

}  // namespace app
