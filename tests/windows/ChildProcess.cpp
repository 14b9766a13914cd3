/*
 * Starts a program from the test's own folder, waits for it to become idle, and finds its windows
 * by title and process id. The constructor keeps the process handle for later waits and kills, and
 * the id to tell its windows from others. The destructor ends a child that still runs.
 */
#include "tests/windows/ChildProcess.h"

#include <stdexcept>

namespace wintest {

std::string ProgramFolder() {
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    // Keeps the trailing separator, so a file name can be appended as it is.
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    std::string commandLine = "\"" + ProgramFolder() + program + "\"";
    for (const auto& a : args) commandLine += " \"" + a + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        throw std::runtime_error("Cannot start " + program);
    ::CloseHandle(info.hThread);
    process_.Reset(info.hProcess);
    id_ = info.dwProcessId;
    ::WaitForInputIdle(info.hProcess, 10000);
}

ChildProcess::~ChildProcess() {
    if (Running()) {
        ::TerminateProcess(process_.Get(), 1);
        ::WaitForSingleObject(process_.Get(), 5000);
    }
}

bool ChildProcess::Running() const {
    // A zero wait just asks: WAIT_TIMEOUT means the process has not ended.
    return process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

HWND ChildProcess::WaitForWindow(const std::string& title, DWORD timeoutMs) const {
    // The unsigned subtraction below stays right when the tick count wraps.
    const DWORD start = ::GetTickCount();
    do {
        for (HWND w = ::FindWindowExA(nullptr, nullptr, nullptr, title.c_str()); w;
             w = ::FindWindowExA(nullptr, w, nullptr, title.c_str())) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(w, &owner);
            // Another process may own a window with the same title, so the search goes on past it.
            if (owner == id_ && ::IsWindowVisible(w)) return w;
        }
        ::Sleep(20);
    } while (::GetTickCount() - start < timeoutMs);
    return nullptr;
}

void ChildProcess::Close(HWND window) {
    // Posted, not sent, so a hung child cannot block the test.
    if (window) ::PostMessageA(window, WM_CLOSE, 0, 0);
    if (process_ && ::WaitForSingleObject(process_.Get(), 5000) == WAIT_TIMEOUT) ::TerminateProcess(process_.Get(), 1);
}

void PumpFor(DWORD ms) {
    const DWORD start = ::GetTickCount();
    MSG msg;
    do {
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(5);
    } while (::GetTickCount() - start < ms);
}

}  // namespace wintest
