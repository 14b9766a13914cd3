#pragma once
// ui::Timer: a repeating timer owned by a control; stops when destroyed. It runs
// on the application window, so the application object must exist while it runs.
#include <windows.h>

#include <functional>

namespace ui {

class Timer {
public:
    Timer() = default;
    ~Timer() { Stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    // The callback may throw: the application's error handler gets it.
    void Start(UINT intervalMs, std::function<void()> callback);
    void Stop();
    bool Running() const { return id_ != 0; }

private:
    UINT_PTR id_ = 0;
};

}  // namespace ui
