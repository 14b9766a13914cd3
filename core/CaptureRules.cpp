#include "core/CaptureRules.h"

#include <cctype>

#include "core/Text.h"

namespace core {
namespace {

std::size_t FolderEnd(std::string_view name) {
    const std::size_t separator = name.find_last_of("\\:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

bool IsGifExtension(std::string_view extension) {
    if (extension.size() != 4) return false;
    const char* gif = ".GIF";
    for (std::size_t i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(extension[i])) != gif[i]) return false;
    return true;
}

}  // namespace

std::string WithGifExtension(std::string_view name) {
    const std::size_t dot = name.find_last_of('.');
    const bool hasExtension = dot != std::string_view::npos && dot >= FolderEnd(name);
    std::string result(name);
    if (!hasExtension || !IsGifExtension(name.substr(dot))) result += ".gif";
    return result;
}

std::optional<std::string> TargetAfterEditing(std::string_view text) {
    // Blanks and control characters count as blanks, as in the usual trim.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    return WithGifExtension(text);
}

std::string AutomaticFileName(std::string_view target, const std::function<bool(const std::string&)>& exists) {
    const std::size_t folderEnd = FolderEnd(target);
    std::string folder(target.substr(0, folderEnd));
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    const std::string_view fileName = target.substr(folderEnd);
    const std::size_t dot = fileName.find('.');
    const std::string stem(dot == std::string_view::npos ? std::string_view{} : fileName.substr(0, dot));
    for (long long k = 1;; ++k) {
        std::string candidate = folder + stem + ZeroPad(std::to_string(k), 4) + ".gif";
        if (!exists(candidate)) return candidate;
    }
}

std::string CounterText(int frame) { return ZeroPad(std::to_string(frame), 4); }

PreviewPlace PlacePreview(int width, int height) {
    return {width > kPreviewWidth ? 0 : kPreviewWidth / 2 - width / 2,
            height > kPreviewHeight ? 0 : kPreviewHeight / 2 - height / 2};
}

WaitEndRule::WaitEndRule(int ms) : seconds_(ms >= 1000 ? ms / 1000 : 0), millis_(ms >= 1000 ? ms % 1000 : ms) {}

bool WaitEndRule::Reached(std::int64_t elapsedMs) {
    if (!secondsReached_) {
        secondsReached_ = (elapsedMs / 1000) % 60 >= seconds_;
        if (!secondsReached_) return false;
    }
    return elapsedMs % 1000 >= millis_;
}

}  // namespace core
