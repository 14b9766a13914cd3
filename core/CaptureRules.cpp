/*
 * Works out names, places, times and messages for a capture from plain values, without touching a
 * window or a disk itself. The naming functions share FolderEnd, so that a dot in a folder name is
 * not taken for part of the file name, and AutomaticFileName learns through its callback which
 * names are taken. WaitEndRule is the one part that keeps state between calls, so a new wait needs
 * a new object.
 */
#include "core/CaptureRules.h"

#include "core/Text.h"

namespace core {
namespace {

std::size_t FolderEnd(std::wstring_view name) {
    const std::size_t separator = name.find_last_of(L"\\:");
    return separator == std::wstring_view::npos ? 0 : separator + 1;
}

bool IsGifExtension(std::wstring_view extension) {
    if (extension.size() != 4) return false;
    const wchar_t* gif = L".GIF";
    for (std::size_t i = 0; i < 4; ++i) {
        const wchar_t c = extension[i];
        if ((c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c) != gif[i]) return false;
    }
    return true;
}

}  // namespace

std::wstring WithGifExtension(std::wstring_view name) {
    const std::size_t dot = name.find_last_of(L'.');
    // In "C:\my.dir\clip" the last dot is at 5 and the file name starts at 10, so there is no
    // extension and ".gif" is added; "clip.txt" becomes "clip.txt.gif".
    const bool hasExtension = dot != std::wstring_view::npos && dot >= FolderEnd(name);
    std::wstring result(name);
    if (!hasExtension || !IsGifExtension(name.substr(dot))) result += L".gif";
    return result;
}

std::optional<std::wstring> TargetAfterEditing(std::wstring_view text) {
    // Blanks and control characters count as blanks, as in the usual trim.
    const auto blank = [](wchar_t c) { return c <= L' '; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    return WithGifExtension(text);
}

std::wstring AutomaticFileName(std::wstring_view target, const std::function<bool(const std::wstring&)>& exists) {
    const std::size_t folderEnd = FolderEnd(target);
    std::wstring folder(target.substr(0, folderEnd));
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    const std::wstring_view fileName = target.substr(folderEnd);
    // The first dot ends the stem, so "shots.v2.gif" leads to "shots0001.gif".
    const std::size_t dot = fileName.find(L'.');
    const std::wstring stem(dot == std::wstring_view::npos ? std::wstring_view{} : fileName.substr(0, dot));
    for (long long k = 1;; ++k) {
        const std::string number = ZeroPad(std::to_string(k), 4);
        std::wstring candidate = folder + stem + std::wstring(number.begin(), number.end()) + L".gif";
        if (!exists(candidate)) return candidate;
    }
}

std::string CounterText(int frame) { return ZeroPad(std::to_string(frame), 4); }

PreviewPlace PlacePreview(int width, int height) {
    // A grab 101 wide starts at 180 - 50 = 130; one wider than the area starts at 0 instead of a
    // negative place.
    return {width > kPreviewWidth ? 0 : kPreviewWidth / 2 - width / 2,
            height > kPreviewHeight ? 0 : kPreviewHeight / 2 - height / 2};
}

WaitEndRule::WaitEndRule(int ms) : seconds_(ms >= 1000 ? ms / 1000 : 0), millis_(ms >= 1000 ? ms % 1000 : ms) {}

bool WaitEndRule::Reached(std::int64_t elapsedMs) {
    // The seconds test is latched, because the seconds field falls back to 0 each minute. For 2500
    // ms a check at 2499 passes the seconds and fails on 499, and one at 2500 ends the wait.
    if (!secondsReached_) {
        secondsReached_ = (elapsedMs / 1000) % 60 >= seconds_;
        if (!secondsReached_) return false;
    }
    return elapsedMs % 1000 >= millis_;
}

GrabLoss ClassifyGrabLoss(bool emulatorWindowExists, bool emulatorInFront) {
    // A missing window is tested first: it cannot be in front either and would otherwise be
    // reported as covered.
    if (!emulatorWindowExists) return GrabLoss::WindowGone;
    if (!emulatorInFront) return GrabLoss::OtherWindowInFront;
    return GrabLoss::UnknownView;
}

std::string RecordingLossMessage(GrabLoss loss, const std::optional<std::string>& savedAs) {
    std::string text;
    switch (loss) {
    case GrabLoss::WindowGone: text = "The recording ended because the Virtual TI window was closed."; break;
    case GrabLoss::OtherWindowInFront:
        text = "The recording ended because another window came in front of Virtual TI.";
        break;
    case GrabLoss::UnknownView: text = kUnknownViewWarning; break;
    }
    text += '\r';
    text += savedAs ? "What was recorded until then was saved in " + *savedAs + "."
                    : std::string("What was recorded until then is shown, but was not saved.");
    return text;
}

}  // namespace core
