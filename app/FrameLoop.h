#pragma once
// The frame loop of a capture run: grab, adjust and append frames until the run
// ends; and the compaction of its result. The loop reads the page through
// callbacks at the moment each value is used and knows no window.
#include <functional>
#include <memory>

#include "app/Services.h"
#include "core/ChoiceLists.h"
#include "core/Configurations.h"
#include "gfx/Bitmap.h"
#include "gif/GIFImage.h"

namespace app {

using core::CaptureType;

struct EffectSettings {
    int contrast = 0, lightness = 0, darkness = 0, noise = 0;
    bool invert = false;
};

struct FrameLoopHooks {
    std::function<CaptureType()> captureType;        // read at every step that depends on it
    std::function<int()> captureInterval;            // ms
    std::function<int()> gifInterval;                // ms
    std::function<EffectSettings()> effects;         // read at every frame
    std::function<bool(gfx::Bitmap&)> grab;          // ScreenShotActiveWindow with the page's settings
    std::function<void(int ms)> wait;                // WaitWithMessages
    std::function<bool()> recordingWanted;           // the running mark is still set
    std::function<void(int frame)> showCounter;      // animations, before every grab
    std::function<void(const gfx::Bitmap&)> showFirstGrab;
    int frameLimit = core::kDefaultFrameLimit;
};

struct FrameLoopResult {
    // Null when the recording was dropped (a grab failed while it was still wanted)
    // or when no frame was made.
    std::unique_ptr<gif::TGIFImage> image;
    bool grabFailed = false;  // the warning about the emulator's view is due
    int frames = 0;           // grab attempts
};

// Runs from the first grab to the last frame and the two high beeps that end a
// recording. The caller has set the GIF module's defaults and sounded the start
// beep. Errors pass through.
FrameLoopResult RunFrameLoop(const FrameLoopHooks& hooks, Beeper& beeper);

// One global colour table, then unchanged pixels made transparent and frames cropped.
void CompactCapture(gif::TGIFImage& image);

// Waits about `ms` milliseconds while handling the program's messages; see
// core::WaitEndRule for when exactly it ends.
void WaitWithMessages(int ms, Clock& clock, MessagePump& pump);

inline constexpr int kHighTone = 4000;  // SomInicio
inline constexpr int kLowTone = 1000;   // SomFim
inline constexpr int kToneMs = 100;

}  // namespace app
