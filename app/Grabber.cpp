#include "app/Grabber.h"

#include "core/LcdGeometry.h"
#include "ui/DibDraw.h"
#include "ui/Handles.h"

namespace app {

bool ScreenGrabber::ScreenShotActiveWindow(gfx::Bitmap& bitmap, const GrabSettings& settings) {
    // The screen's device context is released on every way out by its owner.
    const ui::WindowDc screen = ui::WindowDc::Whole(::GetDesktopWindow());
    HWND front = ::GetForegroundWindow();
    RECT outer;
    if (!screen || !front || !::GetWindowRect(front, &outer)) return false;
    const auto plan =
        core::PlanGrab(settings.model, {outer.left, outer.top, outer.right, outer.bottom}, settings.borderMode);
    if (!plan) return false;

    const core::GrabLayout& layout = plan->layout;
    const gfx::Bitmap lcd =
        ui::CopyFromDc(screen.Get(), plan->source.left, plan->source.top, plan->source.Width(), plan->source.Height());
    gfx::Bitmap framed(layout.bitmapWidth, layout.bitmapHeight, gfx::PixelFormat::Bits24);
    for (int i = 0; i < layout.rectangleCount; ++i) {
        const core::Rect& r = layout.rectangles[i];
        framed.DrawRectangle(r.left, r.top, r.right, r.bottom, settings.outer, settings.inner);
    }
    framed.CopyRect(lcd, 0, 0, lcd.Width(), lcd.Height(), layout.lcd.left, layout.lcd.top);
    bitmap = std::move(framed);
    return true;
}

}  // namespace app
