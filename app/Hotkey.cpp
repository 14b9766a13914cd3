/*
 * Turns a hotkey choice into a virtual key and holds that key's registration for an object's
 * lifetime.
 */
#include "app/Hotkey.h"

#include "app/ProgramNames.h"

namespace app {

HotkeyRegistration::HotkeyRegistration(HWND window, UINT virtualKey)
    : window_(window), atom_(::GlobalAddAtomA(kHotkeyAtomName)) {
    if (virtualKey != 0) registered_ = ::RegisterHotKey(window_, int(atom_), 0, virtualKey) != FALSE;
}

HotkeyRegistration::~HotkeyRegistration() {
    ::UnregisterHotKey(window_, int(atom_));
    // Deleted last, because the atom's value is the identifier used to unregister.
    if (atom_) ::GlobalDeleteAtom(atom_);
}

UINT HotkeyVirtualKey(int choice) {
    switch (choice) {
    case 0: return VK_SNAPSHOT;
    case 1: return VK_NUMLOCK;
    default: return 0;
    }
}

}  // namespace app
