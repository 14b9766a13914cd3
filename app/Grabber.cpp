/*
 * Builds the framed picture of the emulator's screen. Each grab reads the foreground window's
 * rectangle, lets core::PlanGrab work out the source area and layout, refreshes the canvas and its
 * rings if they no longer fit, then copies the screen into the LCD's place and hands the result
 * out through the caller's bitmap.
 */
#include "app/Grabber.h"

#include <algorithm>

#include "ui/Handles.h"

namespace app {
namespace {

// The LCD's place counts too: if it moved, pixels of an earlier grab would stay visible outside
// the new one.
bool SameRings(const core::GrabLayout& a, const core::GrabLayout& b) {
    return a.bitmapWidth == b.bitmapWidth && a.bitmapHeight == b.bitmapHeight && a.lcd == b.lcd &&
           std::equal(a.rectangles, a.rectangles + a.rectangleCount, b.rectangles, b.rectangles + b.rectangleCount);
}

}  // namespace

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
    if (!canvas_ || canvas_->Width() != layout.bitmapWidth || canvas_->Height() != layout.bitmapHeight) {
        // drawn_ describes what canvas_ holds, so both go together and the rings are drawn again
        // below.
        drawn_.reset();
        canvas_.reset();
        canvas_.emplace(screen.Get(), layout.bitmapWidth, layout.bitmapHeight);
    }
    if (!drawn_ || !SameRings(drawn_->layout, layout) || drawn_->inner != settings.inner ||
        drawn_->outer != settings.outer) {
        gfx::Bitmap rings(layout.bitmapWidth, layout.bitmapHeight, gfx::PixelFormat::Bits24);
        for (int i = 0; i < layout.rectangleCount; ++i) {
            const core::Rect& r = layout.rectangles[i];
            rings.DrawRectangle(r.left, r.top, r.right, r.bottom, settings.outer, settings.inner);
        }
        canvas_->Assign(rings);
        drawn_ = Rings{layout, settings.inner, settings.outer};
    }
    // Overwrites only the LCD's place, which lets the rings survive to the next grab.
    canvas_->CopyFrom(screen.Get(), plan->source.left, plan->source.top, plan->source.Width(), plan->source.Height(),
                      layout.lcd.left, layout.lcd.top);
    canvas_->CopyTo(bitmap);
    return true;
}

}  // namespace app
