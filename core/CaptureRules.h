#pragma once
// Rules of the capture workflow that need no window: target file names, the
// frame counter's text, the preview's place and the end of a wait. File names are
// the user's own text, wide as the system takes them, never narrowed.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Appends ".gif" unless the name's extension (from the last "." after the last
// "\" or ":") is ".gif" in any letter case.
std::wstring WithGifExtension(std::wstring_view name);

// What leaving the target box makes of its text: trimmed and given a GIF
// extension; nothing (the box stays as it is) when only blanks are left.
std::optional<std::wstring> TargetAfterEditing(std::wstring_view text);

// The first numbered name derived from the target that `exists` reports free:
// folder + stem + 0001.gif, 0002.gif, ... The stem is the file name up to its
// first "."; a drive-only folder gets its "\".
std::wstring AutomaticFileName(std::wstring_view target, const std::function<bool(const std::wstring&)>& exists);

// The frame counter's text for a frame number: at least four digits.
std::string CounterText(int frame);

// The preview areas of the grab and of the result.
inline constexpr int kPreviewWidth = 360;
inline constexpr int kPreviewHeight = 138;

// Where the first grab is placed in the preview area: centred while it fits, else
// at the edge.
struct PreviewPlace {
    int left = 0, top = 0;
};
PreviewPlace PlacePreview(int width, int height);

// The end of a wait of `ms` milliseconds judged by the fields of the elapsed time:
// first its seconds field (0..59) must reach ms div 1000, after that its
// milliseconds field must reach ms mod 1000.
class WaitEndRule {
public:
    explicit WaitEndRule(int ms);
    // True once the wait is over; call with the elapsed time at every check.
    bool Reached(std::int64_t elapsedMs);

private:
    int seconds_;
    int millis_;
    bool secondsReached_ = false;
};

// Why a grab failed while a recording ran: the emulator's window is gone (closed,
// or its program ended), another window is in front of it, or the window in front
// has a size no geometry entry knows.
enum class GrabLoss { WindowGone, OtherWindowInFront, UnknownView };

GrabLoss ClassifyGrabLoss(bool emulatorWindowExists, bool emulatorInFront);

// The warning when a grab fails with nothing recorded, and for an unknown view.
inline constexpr char kUnknownViewWarning[] =
    "The calculator in Virtual TI was resized or the Skin is not original!\r"
    "Please, use only the \"Normal (1x)\" or \"Large (2x)\" view and the \"Default\" or \"None\" Skin.";

// The message after a recording that a failed grab ended: what ended it, then
// where what was recorded until then went (none: shown, but not written).
std::string RecordingLossMessage(GrabLoss loss, const std::optional<std::string>& savedAs);

}  // namespace core
