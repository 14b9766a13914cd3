#pragma once
#include <string>

#include "gif/Graphic.h"

namespace gif {

class TGIFImage;

// Percent of `total` steps done, rounded half up; 100 when there are none.
constexpr int RoundedPercent(int done, int total) { return total > 0 ? (done * 200 + total) / (2 * total) : 100; }

// One long operation's reports to the image's progress event: Starting at 0 when made,
// Running while it goes, then Ending at 100 once Complete() was called, or at 0 when the
// operation leaves its scope without (it failed).
class ScopedProgress {
public:
    ScopedProgress(const TGIFImage& image, std::string message, int steps);
    ScopedProgress(const ScopedProgress&) = delete;
    ScopedProgress& operator=(const ScopedProgress&) = delete;
    ~ScopedProgress();

    // One more step done: Running at the rounded percent (at most 100).
    void Step();
    // Running at a percent the operation worked out itself.
    void Running(int percent) const;
    void Complete();

private:
    const TGIFImage& image_;
    std::string message_;
    int steps_;
    int done_ = 0;
    bool completed_ = false;
};

}  // namespace gif
