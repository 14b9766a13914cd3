/*
 * Holds at most one application timer; a restart drops the old one first, and zero means none.
 */
#include "ui/Timer.h"

#include "ui/Application.h"

namespace ui {

void Timer::Start(UINT intervalMs, std::function<void()> callback) {
    Stop();
    id_ = Application::Current().StartTimer(intervalMs, std::move(callback));
}

void Timer::Stop() {
    if (id_ && Application::Exists()) Application::Current().StopTimer(id_);
    id_ = 0;
}

}  // namespace ui
