#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include "core/RealTimePacing.h"

using namespace core;

namespace {

// The delays of frames grabbed at the given clock readings, the last shown until `endMs`.
std::vector<int> DelaysOf(const std::vector<std::int64_t>& grabsMs, std::int64_t endMs) {
    FrameDelays delays;
    std::vector<int> result;
    for (std::size_t i = 0; i < grabsMs.size(); ++i)
        result.push_back(delays.Next((i + 1 < grabsMs.size() ? grabsMs[i + 1] : endMs) - grabsMs[i]));
    return result;
}

int Sum(const std::vector<int>& delays) { return std::accumulate(delays.begin(), delays.end(), 0); }

}  // namespace

TEST(FrameDelays, CarryTheRoundingFloorAtTwoHundredthsAndKeepTheTotal) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> grabsMs;
        std::int64_t endMs;
        std::vector<int> delays;
    };
    const Case cases[] = {
        {"whole hundredths", {1000, 1100, 1200}, 1300, {10, 10, 10}},
        // 25 ms rounds to 3, the 5 ms given too much are taken from the next frame.
        {"remainder carried", {0, 25, 50, 75}, 100, {3, 2, 3, 2}},
        {"thirds of a tenth", {0, 33, 66}, 100, {3, 4, 3}},
        // A frame shown 3 ms still lasts 2 hundredths; the next one pays for it.
        {"floor taken from the next", {0, 3, 43}, 73, {2, 2, 3}},
        {"a last frame shorter than the floor", {0, 20}, 21, {2, 2}},
        // 700 s is more than one delay holds: the rest goes to the next frame.
        {"a gap beyond the longest delay", {0, 700'000}, 700'100, {65535, 4475}},
        {"a last frame beyond the longest delay", {0}, 800'000, {65535}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DelaysOf(c.grabsMs, c.endMs), c.delays);
    }
}

// Grabs at uneven times on a fake clock: however the gaps fall, the animation lasts
// as long as the recording within 5 ms, and no frame is shorter than 2 hundredths.
TEST(FrameDelays, TheTotalIsTheRecordingsTime) {
    std::mt19937 random(7);
    for (const int periodMs : {20, 27, 50, 100, 1000}) {
        SCOPED_TRACE(periodMs);
        std::uniform_int_distribution<int> jitter(0, periodMs / 2);
        std::vector<std::int64_t> grabs;
        std::int64_t clock = 5'000;
        for (int frame = 0; frame < 500; ++frame) {
            grabs.push_back(clock);
            clock += periodMs + jitter(random);  // never sooner than a period
        }
        const std::vector<int> delays = DelaysOf(grabs, clock);
        EXPECT_LE(std::abs(std::int64_t(Sum(delays)) * 10 - (clock - grabs.front())), 5);
        EXPECT_GE(*std::min_element(delays.begin(), delays.end()), 2);
    }
}

TEST(GrabSchedule, GrabsAreDueOnePeriodApartAndAnOverrunRestartsTheSchedule) {
    for (auto [interval, period] : {std::pair{10, 20}, {20, 20}, {100, 100}, {1000, 1000}}) {
        EXPECT_EQ(GrabSchedule(interval).PeriodMs(), period) << interval;
    }
    GrabSchedule schedule(100);
    EXPECT_FALSE(schedule.Due());
    schedule.Started(5'000, false);
    EXPECT_EQ(schedule.Due(), 5'100);
    // Woken a little after the due time: the schedule keeps to the first grab.
    schedule.Started(5'101, false);
    EXPECT_EQ(schedule.Due(), 5'200);
    // The frame's work ran past the due time: this grab starts the schedule again.
    schedule.Started(5'260, true);
    EXPECT_EQ(schedule.Due(), 5'360);
}
