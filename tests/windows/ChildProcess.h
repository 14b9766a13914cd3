#pragma once
// Starts a program of the build for a test, finds its window, and ends it.
#include <windows.h>

#include <string>
#include <vector>

#include "ui/Handles.h"

namespace wintest {

// The folder the running test program lives in (all programs of the build share it).
std::string ProgramFolder();

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ChildProcess(ChildProcess&&) = default;
    ~ChildProcess();

    // Polls for a top-level window of this process with the title; null on timeout.
    // Generous: the first start of a program under Wine on a busy machine takes seconds.
    HWND WaitForWindow(const std::string& title, DWORD timeoutMs = 60000) const;
    // Asks the window to close and waits for the process; kills it if it hangs.
    void Close(HWND window);
    bool Running() const;
    DWORD Id() const { return id_; }

private:
    ui::UniqueHandleObject process_;
    DWORD id_ = 0;
};

// Runs pending messages of this thread for a while (windows of this process stay alive).
void PumpFor(DWORD ms);

}  // namespace wintest
