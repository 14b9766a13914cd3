/*
 * Implements the capture workflow's service interfaces with Win32 calls, std::chrono and the ui
 * helpers. SystemServices owns one object of each kind in Parts and hands them out as a struct of
 * references, which are valid only as long as the SystemServices object lives.
 */
#include "app/Services.h"

#include <chrono>

#include "app/Grabber.h"
#include "ui/Application.h"
#include "ui/FileSystem.h"

namespace app {
namespace {

class SystemDesktop : public Desktop {
public:
    void BringToFront(HWND window) override { ::SetForegroundWindow(window); }
    int PrimaryScreenWidth() override { return ::GetSystemMetrics(SM_CXSCREEN); }
    bool WindowExists(HWND window) override { return ::IsWindow(window) != FALSE; }
    HWND FrontWindow() override { return ::GetForegroundWindow(); }
};

class SystemBeeper : public Beeper {
public:
    void Beep(int frequency, int durationMs) override { ::Beep(DWORD(frequency), DWORD(durationMs)); }
};

class SystemClock : public Clock {
public:
    std::int64_t NowMs() override {
        using namespace std::chrono;
        // The zero point of this clock is arbitrary, so only the difference between two readings
        // means anything.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

class SystemPump : public MessagePump {
public:
    void ProcessMessages() override { ui::Application::Current().ProcessMessages(); }
    void Idle() override { ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT); }
};

class SystemFiles : public Files {
public:
    bool Exists(const std::wstring& name) override { return ui::FileExists(name); }
    void Replace(const std::wstring& name, std::string_view bytes) override { ui::WriteReplacing(name, bytes); }
};

}  // namespace

struct SystemServices::Parts {
    ScreenGrabber grabber;
    SystemDesktop desktop;
    SystemBeeper beeper;
    SystemClock clock;
    SystemPump pump;
    SystemFiles files;
};

// parts_ is declared before services_ and so is built first; the references bind to objects that
// already exist.
SystemServices::SystemServices()
    : parts_(std::make_unique<Parts>()),
      services_{parts_->grabber, parts_->desktop, parts_->beeper, parts_->clock, parts_->pump, parts_->files} {}

// Defined here, where Parts is complete, because unique_ptr needs the full type to delete it.
SystemServices::~SystemServices() = default;

}  // namespace app
