// Work over a long recording's frames in two runs, the second on a thread of its own.
#pragma once
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>

#include "gif/GIFImage.h"

namespace gif {

// Below this many pixels in all, a second thread costs more than it saves.
inline constexpr std::size_t kPixelsWorthASecondThread = 4 * 1024 * 1024;

// Where to cut the frames into two runs of about equal pixels; the frame count (one
// run) when they hold fewer than `worthPixels` in all. It depends on the frames only,
// so work that starts each run afresh gives the same result on any machine.
inline int CutInTwoByPixels(const TGIFImageList& frames, std::size_t worthPixels) {
    std::size_t total = 0;
    for (int k = 0; k < frames.Count(); ++k) total += frames[k].DataSize();
    if (total < worthPixels) return frames.Count();
    std::size_t sum = 0;
    int k = 0;
    while (k < frames.Count() && sum < total / 2) sum += frames[k++].DataSize();
    return k;
}

// Runs work(first, end) on [0, cut) and [cut, count): the second run on a second
// thread where the machine has a second core and the thread starts, else after the
// first. What either run throws is thrown here once both are over.
template <class Work>
void RunInTwo(int cut, int count, Work&& work) {
    if (cut <= 0 || cut >= count) {
        work(0, count);
        return;
    }
    std::exception_ptr secondFailure;
    std::jthread second;
    if (std::thread::hardware_concurrency() > 1) {
        try {
            second = std::jthread([&] {
                try {
                    work(cut, count);
                } catch (...) {
                    secondFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
        }
    }
    const bool alone = !second.joinable();
    std::exception_ptr firstFailure;
    try {
        work(0, cut);
    } catch (...) {
        firstFailure = std::current_exception();
    }
    if (second.joinable()) second.join();
    if (firstFailure) std::rethrow_exception(firstFailure);
    if (secondFailure) std::rethrow_exception(secondFailure);
    if (alone) work(cut, count);
}

}  // namespace gif
