#pragma once
// The platform services the capture workflow uses, behind small interfaces so
// that tests can drive the workflow with fakes. Message boxes go through
// ui::ShowMessage, whose hook lets tests answer them.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/CalculatorModel.h"
#include "gfx/Bitmap.h"

namespace app {

// What one grab reads from the configuration page.
struct GrabSettings {
    core::CalculatorModel model = core::CalculatorModel::None;
    int borderMode = 0;
    gfx::Color inner = 0xFFFFFF;
    gfx::Color outer = 0;
};

// Copies the LCD out of the window in front into the bitmap, framed by the border
// rings. False, with the bitmap untouched, when no geometry entry fits.
class LcdGrabber {
public:
    virtual ~LcdGrabber() = default;
    virtual bool ScreenShotActiveWindow(gfx::Bitmap& bitmap, const GrabSettings& settings) = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    virtual void BringToFront(HWND window) = 0;
    virtual int PrimaryScreenWidth() = 0;
    // False once the window is destroyed (closed, or its program ended).
    virtual bool WindowExists(HWND window) = 0;
    virtual HWND FrontWindow() = 0;
};

class Beeper {
public:
    virtual ~Beeper() = default;
    // Returns after the tone has ended.
    virtual void Beep(int frequency, int durationMs) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a clock that only moves forward.
    virtual std::int64_t NowMs() = 0;
};

class MessagePump {
public:
    virtual ~MessagePump() = default;
    // Handles every message of the program that is waiting.
    virtual void ProcessMessages() = 0;
    // Gives the processor away until a message comes or about a millisecond passed.
    virtual void Idle() = 0;
};

// Files by the user's own names, wide as typed.
class Files {
public:
    virtual ~Files() = default;
    virtual bool Exists(const std::wstring& name) = 0;
    // Puts the bytes in place of the file, or throws an error that names the file
    // and the reason, leaving an earlier file as it was and nothing else behind.
    virtual void Replace(const std::wstring& name, std::string_view bytes) = 0;
};

struct Services {
    LcdGrabber& grabber;
    Desktop& desktop;
    Beeper& beeper;
    Clock& clock;
    MessagePump& pump;
    Files& files;
};

// The real services of the program.
class SystemServices {
public:
    SystemServices();
    ~SystemServices();
    Services& Get() { return services_; }

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    Services services_;
};

}  // namespace app
