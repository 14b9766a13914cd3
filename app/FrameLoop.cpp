#include "app/FrameLoop.h"

#include "core/CaptureRules.h"
#include "effects/Effects.h"
#include "gif/FrameImport.h"

namespace app {

void WaitWithMessages(int ms, Clock& clock, MessagePump& pump) {
    core::WaitEndRule rule(ms);
    const std::int64_t start = clock.NowMs();
    while (!rule.Reached(clock.NowMs() - start)) {
        pump.ProcessMessages();
        pump.Idle();
    }
}

namespace {

void ApplyEffects(gfx::Bitmap& bitmap, const EffectSettings& e) {
    // An amount of 0 skips its effect; noise then draws no random numbers.
    if (e.contrast != 0) effects::ContrastEffect(bitmap, e.contrast);
    if (e.lightness != 0) effects::LightnessEffect(bitmap, e.lightness);
    if (e.darkness != 0) effects::DarknessEffect(bitmap, e.darkness);
    if (e.noise != 0) effects::NoiseEffect(bitmap, std::uint32_t(e.noise));
    if (e.invert) effects::InvertEffect(bitmap);
}

}  // namespace

FrameLoopResult RunFrameLoop(const FrameLoopHooks& hooks, Beeper& beeper) {
    FrameLoopResult result;
    auto image = std::make_unique<gif::TGIFImage>();
    gfx::Bitmap working;
    bool success = true;
    int frame = 0;
    do {
        if (frame != 0) hooks.wait(hooks.captureInterval());
        ++frame;
        if (hooks.captureType() == CaptureType::Animation) {
            try {
                hooks.showCounter(frame);
            } catch (...) {
                // The counter is only a display; the recording goes on without it.
            }
        }
        if (!hooks.grab(working)) {
            // A stop click brings this program to the front, so the grab after it
            // measures the wrong window: that is the stop, not a failure.
            if (hooks.captureType() != CaptureType::Animation || hooks.recordingWanted()) success = false;
            break;
        }
        if (frame == 1) hooks.showFirstGrab(working);
        working.SetFormat(gfx::PixelFormat::Bits24);
        ApplyEffects(working, hooks.effects());
        if (hooks.captureType() == CaptureType::Animation) hooks.wait(hooks.captureInterval());
        if (hooks.captureType() == CaptureType::StillImage)
            image->Assign(working);
        else
            gif::AddCapturedFrame(*image, working, false, hooks.gifInterval());
    } while (hooks.captureType() == CaptureType::Animation && frame < hooks.frameLimit && hooks.recordingWanted() &&
             success);
    result.frames = frame;

    if (hooks.captureType() == CaptureType::Animation && success) {
        beeper.Beep(kHighTone, kToneMs);
        beeper.Beep(kHighTone, kToneMs);
    }
    result.grabFailed = !success;
    // Stopped before the first frame was grabbed: nothing to show.
    if (success && !image->IsEmpty()) result.image = std::move(image);
    return result;
}

void CompactCapture(gif::TGIFImage& image) {
    image.UnifyColorTables();
    image.CompactFrames(gif::compact::TrimBorders | gif::compact::MaskUnchanged);
}

}  // namespace app
