#pragma once
// Names by which other programs find our windows: a second start looks for the
// application window, a driver working the program from outside for its controls.

namespace ui {

// The class of the hidden application window.
inline constexpr char kApplicationClass[] = "TApplication";
// The window property that holds a control's layout name as a global atom.
inline constexpr char kNameProperty[] = "Lumigrab.Name";

}  // namespace ui
