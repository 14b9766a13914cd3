#pragma once
// The names the program is known by outside itself: its window titles, the hotkey's
// atom and the settings file. A second start and the session driver read them here.
#include "app/Version.h"
#include "ui/WindowNames.h"

namespace app {

inline constexpr char kApplicationTitle[] = "Lumigrab";
inline constexpr char kMainWindowTitle[] = "Lumigrab - Version " LUMIGRAB_VERSION;
inline constexpr char kCounterWindowTitle[] = "Contador";
inline constexpr char kHotkeyAtomName[] = "ZazodezEVHotkey";
inline constexpr wchar_t kSettingsFileName[] = L"Lumigrab.ini";

}  // namespace app
