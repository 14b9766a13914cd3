#pragma once
// The clock rules of a real-time recording: when its grabs are due, and how long
// each of its frames is shown so that the animation lasts as long as the recording.
#include <cstdint>
#include <optional>

namespace core {

// The shortest period of a real-time recording: 2 hundredths is the finest delay
// that every GIF viewer honours.
inline constexpr int kShortestRealTimePeriodMs = 20;

// The longest delay one frame of a file holds, in hundredths.
inline constexpr int kLongestDelay = 65535;

// Grabs are due one period apart from the first. A grab that could not wait (the
// frame before took longer than a period) starts at once, and the schedule goes on
// from it.
class GrabSchedule {
public:
    explicit GrabSchedule(int intervalMs);
    int PeriodMs() const { return period_; }
    // When the next grab is due; none before the first grab.
    std::optional<std::int64_t> Due() const { return due_; }
    // A grab started at `atMs`; `late` when its due time had passed before the wait.
    void Started(std::int64_t atMs, bool late);

private:
    int period_;
    std::optional<std::int64_t> due_;
};

// The delays, in hundredths, of frames shown for the given times in order: each
// rounded, with what the rounding left carried to the next frame; no frame below 2
// hundredths nor above the longest delay, what one is given more or less than its
// time taken from or given to the next. So the delays add up to the recording's
// time, within 5 ms while the frames last 20 ms or more.
class FrameDelays {
public:
    int Next(std::int64_t shownMs);

private:
    std::int64_t carryMs_ = 0;
};

}  // namespace core
