#pragma once
// The capture hotkey: a global atom and, when a key was chosen, its registration
// for a window. Both are released when the owner goes, on every path.
#include <windows.h>

#include <cstdint>

namespace app {

class HotkeyRegistration {
public:
    // The atom of "ZazodezEVHotkey" becomes the identifier; the key (VK_SNAPSHOT or
    // VK_NUMLOCK, 0 for none) is registered without modifiers. A key the system
    // refuses is not reported: no hotkey message will come.
    HotkeyRegistration(HWND window, UINT virtualKey);
    ~HotkeyRegistration();
    HotkeyRegistration(const HotkeyRegistration&) = delete;
    HotkeyRegistration& operator=(const HotkeyRegistration&) = delete;

    std::uint32_t Id() const { return atom_; }
    bool Registered() const { return registered_; }

private:
    HWND window_;
    ATOM atom_;
    bool registered_ = false;
};

// The key of a hotkey choice: 0 "PrintScreen", 1 "NumLock", anything else none.
UINT HotkeyVirtualKey(int choice);

}  // namespace app
