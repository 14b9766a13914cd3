#pragma once
// The LCD grab from the real screen.
#include "app/Services.h"

namespace app {

class ScreenGrabber : public LcdGrabber {
public:
    bool ScreenShotActiveWindow(gfx::Bitmap& bitmap, const GrabSettings& settings) override;
};

}  // namespace app
