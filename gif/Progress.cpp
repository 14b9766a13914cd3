/*
 * Reports a long operation's start, progress and end to the image, with the destructor supplying
 * the ending when an exception skips Complete().
 */
#include "gif/Progress.h"

#include <algorithm>

#include "gif/GIFImage.h"

namespace gif {

ScopedProgress::ScopedProgress(const TGIFImage& image, std::string message, int steps)
    : image_(image), message_(std::move(message)), steps_(steps) {
    image_.ReportProgress(ProgressStage::Starting, 0, message_);
}

ScopedProgress::~ScopedProgress() {
    if (completed_) return;
    try {
        image_.ReportProgress(ProgressStage::Ending, 0, message_);
    } catch (...) {
        // The failure already on its way matters more than one in its report.
    }
}

void ScopedProgress::Step() {
    ++done_;
    // One step of three gives 203 / 6 = 33.
    Running(std::min(100, RoundedPercent(done_, steps_)));
}

void ScopedProgress::Running(int percent) const { image_.ReportProgress(ProgressStage::Running, percent, message_); }

void ScopedProgress::Complete() {
    // Set before the report, so if that throws the destructor sends no second ending.
    completed_ = true;
    image_.ReportProgress(ProgressStage::Ending, 100, message_);
}

}  // namespace gif
