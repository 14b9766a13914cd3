// The capture run under Wine, with the real program's workflow, grab, waits and
// message handling, against the LCD stand-in.
//   period    the frame period at a capture interval of 10 ms, for the smallest and
//             the largest LCD, next to the period the loop implies (two waits of the
//             interval plus the frame's own work) and the grab's share
//   realtime  "REAL-TIME ANIMATION" at 20, 50 and 100 ms, smallest and largest LCD:
//             the achieved grab period against the interval, the longest gap, and
//             the animation's total time against the recording's
//   memory    the process's resident memory before, at the peak of and after a
//             3000-frame recording of the largest LCD (run alone: the peak counts
//             from the program's start)
//   grab      the grab of the largest LCD alone, framed by two rings (488 x 264), and
//             the platform calls it is made of, each on its own
//   scripts/wine-session start build/windows
//   scripts/wine-run build/windows/bin/capture_period_bench.exe [period|realtime|memory [frames]|grab]
// capture_period_bench_heap.exe is the same program with the C++ heap's own
// operator new, for comparison.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CaptureWorkflow.h"
#include "app/Grabber.h"
#include "core/LcdGeometry.h"
#include "app/Services.h"
#include "app/U_Contador.h"
#include "app/U_Principal.h"
#include "core/MemorySettingsStore.h"
#include "app/WindowsList.h"
#include "bench/WindowsClock.h"
#include "tests/windows/ChildProcess.h"
#include "ui/Application.h"
#include "ui/DibDraw.h"
#include "ui/Dialogs.h"
#include "ui/Handles.h"

namespace {

using bench::NowMs;
using bench::ThreadCpuMs;

// Times every grab of the real grabber.
class TimedGrabber : public app::LcdGrabber {
public:
    explicit TimedGrabber(app::LcdGrabber& real) : real_(real) {}
    bool ScreenShotActiveWindow(gfx::Bitmap& bitmap, const app::GrabSettings& settings) override {
        const double start = NowMs();
        lastStartCpu = ThreadCpuMs();
        const bool ok = real_.ScreenShotActiveWindow(bitmap, settings);
        starts.push_back(start);
        if (ok) pixels += double(bitmap.Width()) * bitmap.Height();
        grabMs += NowMs() - start;
        return ok;
    }
    std::vector<double> starts;
    double lastStartCpu = 0;
    double grabMs = 0;
    double pixels = 0;  // of the grabbed pictures

private:
    app::LcdGrabber& real_;
};

// Times what the waits spend handling messages and idling.
class TimedPump : public app::MessagePump {
public:
    explicit TimedPump(app::MessagePump& real) : real_(real) {}
    void ProcessMessages() override { Timed([&] { real_.ProcessMessages(); }); }
    void Idle() override { Timed([&] { real_.Idle(); }); }
    double waitMs = 0;

private:
    template <class F>
    void Timed(F f) {
        const double start = NowMs();
        f();
        waitMs += NowMs() - start;
    }
    app::MessagePump& real_;
};

class Silent : public app::Beeper {
public:
    void Beep(int, int) override {}
};

// The process's resident memory and its peak, in bytes. (Under Wine these are the
// Linux process's VmRSS and VmHWM.)
struct Resident {
    double now = 0, peak = 0;
};
Resident ResidentMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) return {};
    return {double(counters.WorkingSetSize), double(counters.PeakWorkingSetSize)};
}

constexpr double kMiB = 1024.0 * 1024.0;

enum class Figure { Period, RealTime, Memory };

struct Run {
    Figure figure = Figure::Period;
    int intervalMs = 10;
    int frames = 200;
};

void Measure(const char* label, std::vector<std::string> standInArgs, const std::string& title, const Run& run) {
    const bool memory = run.figure == Figure::Memory;
    wintest::ChildProcess standIn("LcdStandIn.exe", standInArgs);
    if (!standIn.WaitForWindow(title)) {
        std::printf("%s: the stand-in did not appear\n", label);
        return;
    }
    ui::Application app("LumigrabPeriodBench");
    app::SystemWindowsList windows;
    core::MemorySettingsStore settings;
    auto& principal = app.CreateForm<app::TF_Principal>(windows, settings);
    auto& counter = app.CreateForm<app::TF_Contador>();
    principal.SetCounterWindow(&counter);
    app::SystemServices system;
    TimedGrabber grabber(system.Get().grabber);
    TimedPump pump(system.Get().pump);
    Silent beeper;
    app::Services services{grabber, system.Get().desktop, beeper, system.Get().clock, pump, system.Get().files};
    principal.SetServices(services);
    ui::SetMessageHook([](ui::MessageKind, const std::string&, const std::string& text) {
        std::printf("  message: %s\n", text.c_str());
        return true;
    });

    principal.ProcuraVTI();
    // The built-in configuration's look, as an animation at the shortest interval.
    principal.CB_border.SetItemIndex(2);
    principal.CB_palette.SetItemIndex(1);
    principal.CB_dith.SetItemIndex(memory ? 1 : 0);  // a long recording as users make them: JARVIS
    principal.SE_contrast.SetValue(350);
    principal.SE_Lightness.SetValue(-50);
    principal.SE_Darkness.SetValue(-50);
    principal.CB_type.SetItemIndex(run.figure == Figure::RealTime ? 2 : 0);
    principal.RX_int_cap.SetValue(run.intervalMs);
    principal.FrameLimit = run.frames;
    const auto file = std::filesystem::temp_directory_path() / "lumigrab-period-bench.gif";
    principal.ED_target.SetText(file.string());
    principal.Show();

    const Resident before = ResidentMemory();
    const double runStart = NowMs();
    principal.BT_captureClick();
    const double runMs = NowMs() - runStart;
    const double endCpuMs = ThreadCpuMs() - grabber.lastStartCpu;
    // The shown animation's total time against the recording's: from the first grab
    // to the last, and the last frame's mean period.
    double playedMs = 0;
    if (const gif::TGIFImage* shown = principal.Capture().ShownImage())
        for (int i = 0; i < shown->Images().Count(); ++i)
            if (const auto* control = shown->Images()[i].GraphicControlExtension()) playedMs += 10.0 * control->Delay();
    const double endMs = grabber.starts.empty() ? 0 : runStart + runMs - grabber.starts.back();
    if (memory) {
        wintest::PumpFor(2000);
        const Resident after = ResidentMemory();
        const double pixels = grabber.pixels;
        // What the animation on show holds: the compacted frames' pixels.
        double shownBytes = 0;
        if (const gif::TGIFImage* shown = principal.Capture().ShownImage())
            for (int i = 0; i < shown->Images().Count(); ++i) shownBytes += double(shown->Images()[i].DataSize());
        std::printf("%-34s %4zu frames in %5.1f s  resident before %6.1f MiB  peak %6.1f MiB  after %6.1f MiB  "
                    "(after - before %+6.1f MiB, of which the shown animation's pixels %5.1f MiB)  "
                    "peak - before: %.3f bytes per recorded pixel  last grab -> file written %.0f ms (CPU %.0f ms)\n",
                    label, grabber.starts.size(), runMs / 1000, before.now / kMiB, after.peak / kMiB,
                    after.now / kMiB, (after.now - before.now) / kMiB, shownBytes / kMiB,
                    (after.peak - before.now) / pixels, endMs, endCpuMs);
    }
    ui::SetMessageHook({});
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (grabber.starts.size() < 2) {
        std::printf("%s: no recording\n", label);
        return;
    }
    if (memory) return;
    const int n = int(grabber.starts.size());
    const double period = (grabber.starts.back() - grabber.starts.front()) / (n - 1);
    if (run.figure == Figure::RealTime) {
        double longest = 0;
        for (int k = 1; k < n; ++k) longest = std::max(longest, grabber.starts[k] - grabber.starts[k - 1]);
        const double recordedMs = grabber.starts.back() - grabber.starts.front() + period;
        std::printf("%-34s interval %4d ms  %4d frames  period %6.1f ms (%5.3f of the interval, longest %6.1f ms)  "
                    "grab %5.2f ms  playback / real %5.3f\n",
                    label, run.intervalMs, n, period, period / std::max(run.intervalMs, 20), longest,
                    grabber.grabMs / n, playedMs / recordedMs);
        return;
    }
    // Waits and work between the first and the last grab: all but the first 750 ms wait.
    const double waitsPerFrame = (pump.waitMs - 750.0) / n;
    const double workPerFrame = period - waitsPerFrame;
    const double grabPerFrame = grabber.grabMs / n;
    std::printf("%-34s %4d frames  period %6.1f ms  implied %6.1f ms (2 x 10 ms + work %5.1f ms)  "
                "waits %5.1f ms  grab %5.2f ms (%4.1f %% of the period)  whole run %6.0f ms\n",
                label, n, period, 20.0 + workPerFrame, workPerFrame, waitsPerFrame, grabPerFrame,
                100.0 * grabPerFrame / period, runMs);
}

// Median and best of a step repeated, in ms.
template <class F>
void TimeStep(const char* label, int repeats, F step) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const double start = NowMs();
        step();
        times.push_back(NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf("  %-52s median %6.3f ms  best %6.3f ms\n", label, times[times.size() / 2], times.front());
}

void MeasureGrab(const std::vector<std::string>& standInArgs, const std::string& title) {
    wintest::ChildProcess standIn("LcdStandIn.exe", standInArgs);
    HWND window = standIn.WaitForWindow(title);
    if (!window) {
        std::printf("the stand-in did not appear\n");
        return;
    }
    ::SetForegroundWindow(window);
    wintest::PumpFor(500);
    const app::GrabSettings settings{core::CalculatorModel::TI92, 2, 0xFFFFFF, 0};
    app::ScreenGrabber grabber;
    gfx::Bitmap grabbed;
    if (!grabber.ScreenShotActiveWindow(grabbed, settings)) {
        std::printf("the grab found no LCD\n");
        return;
    }
    std::printf("Grab of %d x %d, 200 times each\n", grabbed.Width(), grabbed.Height());
    constexpr int kRepeats = 200;
    TimeStep("ScreenShotActiveWindow", kRepeats, [&] { grabber.ScreenShotActiveWindow(grabbed, settings); });

    // The platform calls on their own, for the LCD's rectangle.
    RECT outer{};
    ::GetWindowRect(window, &outer);
    const auto plan = core::PlanGrab(settings.model, {outer.left, outer.top, outer.right, outer.bottom}, 2);
    if (!plan) return;
    const int width = plan->source.Width(), height = plan->source.Height();
    TimeStep("GetWindowDC + ReleaseDC of the desktop", kRepeats,
             [&] { const ui::WindowDc dc = ui::WindowDc::Whole(::GetDesktopWindow()); });
    TimeStep("GetForegroundWindow + GetWindowRect", kRepeats, [&] {
        RECT r;
        ::GetWindowRect(::GetForegroundWindow(), &r);
    });
    const ui::WindowDc screen = ui::WindowDc::Whole(::GetDesktopWindow());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    TimeStep("CreateDIBSection + CreateCompatibleDC, deleted", kRepeats, [&] {
        void* bits = nullptr;
        ui::UniqueBitmap section(::CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        ui::UniqueMemoryDc memory(::CreateCompatibleDC(screen.Get()));
    });
    void* bits = nullptr;
    ui::UniqueBitmap section(::CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ui::UniqueMemoryDc memory(::CreateCompatibleDC(screen.Get()));
    {
        ui::SelectGuard select(memory.Get(), section.Get());
        TimeStep("BitBlt screen -> kept 24-bit DIB section", kRepeats, [&] {
            ::BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), plan->source.left, plan->source.top, SRCCOPY);
            ::GdiFlush();
        });
    }
    info.bmiHeader.biBitCount = 32;
    void* bits32 = nullptr;
    ui::UniqueBitmap section32(::CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits32, nullptr, 0));
    {
        ui::SelectGuard select(memory.Get(), section32.Get());
        TimeStep("BitBlt screen -> kept 32-bit DIB section", kRepeats, [&] {
            ::BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), plan->source.left, plan->source.top, SRCCOPY);
            ::GdiFlush();
        });
    }
    TimeStep("ui::CopyFromDc (section made, blitted, copied out)", kRepeats,
             [&] { ui::CopyFromDc(screen.Get(), plan->source.left, plan->source.top, width, height); });
    TimeStep("new DIB section, BitBlt into it, deleted", kRepeats, [&] {
        info.bmiHeader.biBitCount = 24;
        void* fresh = nullptr;
        ui::UniqueBitmap made(::CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &fresh, nullptr, 0));
        ui::UniqueMemoryDc dc(::CreateCompatibleDC(screen.Get()));
        ui::SelectGuard select(dc.Get(), made.Get());
        ::BitBlt(dc.Get(), 0, 0, width, height, screen.Get(), plan->source.left, plan->source.top, SRCCOPY);
        ::GdiFlush();
    });
    TimeStep("gfx::Bitmap of the LCD's size, made", kRepeats, [&] { gfx::Bitmap made(width, height); });
    const gfx::Bitmap lcd(width, height);
    TimeStep("framed bitmap: new, two rings, LCD copied in", kRepeats, [&] {
        const core::GrabLayout& layout = plan->layout;
        gfx::Bitmap framed(layout.bitmapWidth, layout.bitmapHeight);
        for (int i = 0; i < layout.rectangleCount; ++i) {
            const core::Rect& r = layout.rectangles[i];
            framed.DrawRectangle(r.left, r.top, r.right, r.bottom, 0, 0xFFFFFF);
        }
        framed.CopyRect(lcd, 0, 0, width, height, layout.lcd.left, layout.lcd.top);
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "period";
    const std::vector<std::string> largest = {"--model", "TI-92", "--view", "large", "--skin", "default",
                                              "--interval", "10", "--x", "0", "--y", "0"};
    const std::vector<std::string> smallest = {"--model", "TI-83", "--view", "normal", "--skin", "none",
                                               "--interval", "10"};
    if (what == "period") {
        std::printf("Capture interval 10 ms; border 2, greys, nearest colour, contrast 350, lightness -50, darkness -50\n");
        Measure("TI-83 Normal (1x) skin None 100x68", smallest, "Virtual TI - TI-83", {});
        Measure("TI-92 Large (2x) skin Default 488x264", largest, "Virtual TI - TI-92", {});
    } else if (what == "realtime") {
        std::printf("REAL-TIME ANIMATION; border 2, greys, nearest colour, contrast 350, lightness -50, darkness -50\n");
        for (const int interval : {20, 50, 100}) {
            const int frames = 4000 / interval;  // about 4 s each
            Measure("TI-83 Normal (1x) skin None 100x68", smallest, "Virtual TI - TI-83",
                    {Figure::RealTime, interval, frames});
            Measure("TI-92 Large (2x) skin Default 488x264", largest, "Virtual TI - TI-92",
                    {Figure::RealTime, interval, frames});
        }
    } else if (what == "memory") {
        std::printf("Capture interval 10 ms; border 2, greys, JARVIS, contrast 350, lightness -50, darkness -50\n");
        const int frames = argc > 2 ? std::atoi(argv[2]) : 3000;
        Measure("TI-92 Large (2x) skin Default 488x264", largest, "Virtual TI - TI-92", {Figure::Memory, 10, frames});
    } else if (what == "grab") {
        MeasureGrab(largest, "Virtual TI - TI-92");
    }
    return 0;
}
