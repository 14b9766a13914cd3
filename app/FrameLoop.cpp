#include "app/FrameLoop.h"

#include <optional>
#include <vector>

#include "core/CaptureRules.h"
#include "core/RealTimePacing.h"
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

bool WaitUntilDue(std::int64_t dueMs, Clock& clock, MessagePump& pump, const std::function<bool()>& wanted) {
    for (;;) {
        pump.ProcessMessages();
        if (!wanted()) return false;
        if (clock.NowMs() >= dueMs) return true;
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

// The clock side of a real-time recording: when each grab is due, and each frame's
// delay once the grab after it, or the end, is known.
class RealTimeClock {
public:
    RealTimeClock(const FrameLoopHooks& hooks) : hooks_(hooks), schedule_(hooks.captureInterval()) {}
    int PeriodMs() const { return schedule_.PeriodMs(); }

    // Waits for the next grab's due time; false, with the end noted, once the
    // recording is no longer wanted.
    bool WaitForNextGrab() {
        const std::int64_t due = *schedule_.Due();
        late_ = hooks_.now() >= due;
        if (hooks_.waitUntil(due)) return true;
        endMs_ = hooks_.now();
        return false;
    }
    // A grab starts now; returns its time.
    std::int64_t GrabStarts() {
        const std::int64_t at = hooks_.now();
        schedule_.Started(at, late_);
        return at;
    }
    // A frame was grabbed at `atMs`: the one before it, the image's last so far,
    // lasted until then.
    void Grabbed(gif::TGIFImage& image, std::int64_t atMs) {
        if (!grabs_.empty()) SetLastDelay(image, atMs - grabs_.back());
        grabs_.push_back(atMs);
    }
    void Ended(std::int64_t atMs) { endMs_ = atMs; }
    // The last frame lasts until the end: a stop, a lost grab, or else (the frame
    // limit) one mean period.
    void Finish(gif::TGIFImage& image, bool stopped) {
        if (grabs_.empty()) return;
        if (!endMs_ && stopped) endMs_ = hooks_.now();
        const std::int64_t recorded = grabs_.back() - grabs_.front();
        const std::int64_t mean = grabs_.size() > 1 ? recorded / std::int64_t(grabs_.size() - 1) : PeriodMs();
        SetLastDelay(image, endMs_ ? *endMs_ - grabs_.back() : mean);
    }

private:
    void SetLastDelay(gif::TGIFImage& image, std::int64_t shownMs) {
        const int delay = delays_.Next(shownMs);
        if (auto* control = image.Images()[image.Images().Count() - 1].GraphicControlExtension())
            control->SetDelay(std::uint16_t(delay));
    }

    const FrameLoopHooks& hooks_;
    core::GrabSchedule schedule_;
    core::FrameDelays delays_;
    std::vector<std::int64_t> grabs_;
    std::optional<std::int64_t> endMs_;
    bool late_ = false;
};

}  // namespace

bool IsAnimation(CaptureType type) { return type == CaptureType::Animation || type == CaptureType::RealTimeAnimation; }

FrameLoopResult RunFrameLoop(const FrameLoopHooks& hooks, Beeper& beeper) {
    FrameLoopResult result;
    auto image = std::make_unique<gif::TGIFImage>(hooks.reduction);
    // Most of the compaction is done while the recording goes on, so its end is quick.
    auto compactor = IsAnimation(hooks.captureType()) ? std::make_unique<gif::TRecordingCompactor>(*image) : nullptr;
    gfx::Bitmap working;
    bool success = true;
    int frame = 0;
    std::optional<RealTimeClock> realTime;
    if (hooks.captureType() == CaptureType::RealTimeAnimation) realTime.emplace(hooks);
    do {
        if (frame != 0) {
            if (!realTime)
                hooks.wait(hooks.captureInterval());
            else if (!realTime->WaitForNextGrab())
                break;
        }
        ++frame;
        if (IsAnimation(hooks.captureType())) {
            try {
                hooks.showCounter(frame);
            } catch (...) {
                // The counter is only a display; the recording goes on without it.
            }
        }
        const std::int64_t grabbedAt = realTime ? realTime->GrabStarts() : 0;
        if (!hooks.grab(working)) {
            // A stop click brings this program to the front, so the grab after it
            // measures the wrong window: that is the stop, not a failure.
            const bool animation = IsAnimation(hooks.captureType());
            if (animation && !hooks.recordingWanted()) break;
            // What was recorded is kept: the recording ends as if stopped.
            if (animation && !image->IsEmpty()) {
                result.lost = hooks.whyGrabFailed();
                if (realTime) realTime->Ended(grabbedAt);
            } else {
                success = false;
            }
            break;
        }
        if (realTime) realTime->Grabbed(*image, grabbedAt);
        if (frame == 1) hooks.showFirstGrab(working);
        working.SetFormat(gfx::PixelFormat::Bits24);
        ApplyEffects(working, hooks.effects());
        if (hooks.captureType() == CaptureType::Animation) hooks.wait(hooks.captureInterval());
        if (hooks.captureType() == CaptureType::StillImage) {
            image->Assign(working);
        } else {
            gif::AddCapturedFrame(*image, working, false, realTime ? realTime->PeriodMs() : hooks.gifInterval());
            if (compactor) compactor->FrameAdded();
        }
    } while (IsAnimation(hooks.captureType()) && frame < hooks.frameLimit && hooks.recordingWanted() && success);
    result.frames = frame;
    if (realTime && success) realTime->Finish(*image, !hooks.recordingWanted());

    if (IsAnimation(hooks.captureType()) && success) {
        beeper.Beep(kHighTone, kToneMs);
        beeper.Beep(kHighTone, kToneMs);
    }
    result.grabFailed = !success;
    // Stopped before the first frame was grabbed: nothing to show.
    if (success && !image->IsEmpty()) {
        result.image = std::move(image);
        result.compactor = std::move(compactor);
    }
    return result;
}

void CompactCapture(FrameLoopResult& run) {
    if (run.compactor)
        run.compactor->Finish();
    else
        gif::CompactRecording(*run.image);
}

}  // namespace app
