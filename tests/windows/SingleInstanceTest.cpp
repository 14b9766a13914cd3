// The program end to end: one instance only, and a second start brings the first
// to the front.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/Version.h"
#include "tests/windows/ChildProcess.h"

namespace {

constexpr char kMainTitle[] = "Lumigrab - Version " LUMIGRAB_VERSION;

// Each window found is handed back as the starting point of the next call, so the search resumes
// behind it and ends when null comes back.
int CountWindowsOfClass(const char* className) {
    int count = 0;
    for (HWND w = ::FindWindowExA(nullptr, nullptr, className, nullptr); w;
         w = ::FindWindowExA(nullptr, w, className, nullptr))
        ++count;
    return count;
}

bool WaitFor(auto condition, DWORD timeoutMs = 10000) {
    // The condition is tested before the clock, so it gets at least one try, and the unsigned
    // subtraction stays right when the tick count wraps to zero.
    const DWORD start = ::GetTickCount();
    while (!condition()) {
        if (::GetTickCount() - start > timeoutMs) return false;
        ::Sleep(20);
    }
    return true;
}

TEST(SingleInstance, ASecondStartEndsAndBringsTheFirstToTheFront) {
    wintest::ChildProcess first("Lumigrab.exe", {});
    HWND main = first.WaitForWindow(kMainTitle);
    ASSERT_NE(main, nullptr);
    HWND application = ::FindWindowA("TApplication", "Lumigrab");
    ASSERT_NE(application, nullptr);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(application, &owner);
    EXPECT_EQ(owner, first.Id());
    EXPECT_FALSE(::IsWindowVisible(application));

    // Another program has to hold the foreground first. Without it the first instance could still
    // be in front from its own start, and the last foreground check would prove nothing.
    wintest::ChildProcess standIn("LcdStandIn.exe", {"--model", "TI-89", "--x", "60", "--y", "120"});
    HWND other = standIn.WaitForWindow("Virtual TI - TI-89");
    ASSERT_NE(other, nullptr);
    ::SetForegroundWindow(other);
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == other; }));

    wintest::ChildProcess second("Lumigrab.exe", {});
    EXPECT_TRUE(WaitFor([&] { return !second.Running(); })) << "the second instance keeps running";
    // Counted once the second process has had its time to end, so a main window it was still
    // closing does not disturb the count.
    EXPECT_EQ(CountWindowsOfClass("TF_Principal"), 1);
    EXPECT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == main; })) << "the first instance is not in front";
    EXPECT_TRUE(first.Running());

    standIn.Close(other);
    first.Close(main);
    EXPECT_FALSE(first.Running());
}

}  // namespace
