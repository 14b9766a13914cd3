// Wall and CPU clocks for the Windows benches, in milliseconds.
#pragma once
#include <windows.h>

#include <chrono>
#include <cstdint>

namespace bench {

inline double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline double Milliseconds(const FILETIME& t) {
    return double((std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
}

// CPU time of the calling thread, user and kernel: on a busy machine it tells the work
// apart from the waiting for a core.
inline double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    return Milliseconds(kernel) + Milliseconds(user);
}

// CPU time of the whole process, every thread, user and kernel.
inline double ProcessCpuMs() {
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return Milliseconds(kernel) + Milliseconds(user);
}

}  // namespace bench
