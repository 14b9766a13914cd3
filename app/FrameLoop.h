#pragma once
// The frame loop of a capture run: grab, adjust and append frames until the run
// ends; and the compaction of its result. The loop reads the page through
// callbacks at the moment each value is used and knows no window.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/Services.h"
#include "core/CaptureRules.h"
#include "core/ChoiceLists.h"
#include "core/Configurations.h"
#include "gfx/Bitmap.h"
#include "gif/GIFImage.h"
#include "gif/RecordingCompactor.h"

namespace app {

using core::CaptureType;

bool IsAnimation(CaptureType type);

struct EffectSettings {
    int contrast = 0, lightness = 0, darkness = 0, noise = 0;
    bool invert = false;
};

struct FrameLoopHooks {
    gif::ReductionSettings reduction;                // of every frame of this recording
    std::function<CaptureType()> captureType;        // read at every step that depends on it
    std::function<int()> captureInterval;            // ms
    std::function<int()> gifInterval;                // ms
    std::function<EffectSettings()> effects;         // read at every frame
    std::function<bool(gfx::Bitmap&)> grab;          // ScreenShotActiveWindow with the page's settings
    std::function<core::GrabLoss()> whyGrabFailed;   // asked at once when a grab of a recording fails
    std::function<void(int ms)> wait;                // WaitWithMessages
    std::function<std::int64_t()> now;               // the monotonic clock, ms
    // Real-time: WaitUntilDue, false once the recording is no longer wanted.
    std::function<bool(std::int64_t dueMs)> waitUntil;
    std::function<bool()> recordingWanted;           // the running mark is still set
    std::function<void(int frame)> showCounter;      // animations, before every grab
    std::function<void(const gfx::Bitmap&)> showFirstGrab;
    int frameLimit = core::kDefaultFrameLimit;
};

struct FrameLoopResult {
    // Null when nothing was recorded: the still image or the first frame could not
    // be grabbed, or the run stopped before.
    std::unique_ptr<gif::TGIFImage> image;
    // An animation's frames, compacted as they came; CompactCapture finishes.
    std::unique_ptr<gif::TRecordingCompactor> compactor;
    bool grabFailed = false;              // with nothing recorded: the warning about the emulator's view is due
    std::optional<core::GrabLoss> lost;   // a grab failed while recording: the frames so far are the image
    int frames = 0;                       // grab attempts
};

// Runs from the first grab to the last frame and the two high beeps that end a
// recording. The caller has sounded the start beep. Errors pass through.
FrameLoopResult RunFrameLoop(const FrameLoopHooks& hooks, Beeper& beeper);

// One global colour table, then unchanged pixels made transparent and frames cropped.
void CompactCapture(FrameLoopResult& run);

// Waits about `ms` milliseconds while handling the program's messages; see
// core::WaitEndRule for when exactly it ends.
void WaitWithMessages(int ms, Clock& clock, MessagePump& pump);

// Handles the program's messages at least once, then until the clock reaches
// `dueMs`; false as soon as `wanted` no longer holds.
bool WaitUntilDue(std::int64_t dueMs, Clock& clock, MessagePump& pump, const std::function<bool()>& wanted);

inline constexpr int kHighTone = 4000;  // SomInicio
inline constexpr int kLowTone = 1000;   // SomFim
inline constexpr int kToneMs = 100;

}  // namespace app
