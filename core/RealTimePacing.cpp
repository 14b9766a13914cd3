#include "core/RealTimePacing.h"

#include <algorithm>

namespace core {

GrabSchedule::GrabSchedule(int intervalMs) : period_(std::max(intervalMs, kShortestRealTimePeriodMs)) {}

void GrabSchedule::Started(std::int64_t atMs, bool late) {
    due_ = (late || !due_ ? atMs : *due_) + period_;
}

int FrameDelays::Next(std::int64_t shownMs) {
    constexpr int kShortest = kShortestRealTimePeriodMs / 10;
    const std::int64_t owed = shownMs + carryMs_;
    // Nearest hundredth; `owed` may be below zero after a frame was given its floor.
    std::int64_t hundredths = owed >= 0 ? (owed + 5) / 10 : -((-owed + 4) / 10);
    hundredths = std::clamp<std::int64_t>(hundredths, kShortest, kLongestDelay);
    carryMs_ = owed - hundredths * 10;
    return int(hundredths);
}

}  // namespace core
