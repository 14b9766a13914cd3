#pragma once
#include <optional>
#include <span>
#include <string_view>

#include "core/CalculatorModel.h"
#include "gfx/Rect.h"

namespace core {

enum class EmulatorView { Normal1x, Large2x };
enum class EmulatorSkin { Default, None };

std::string_view ViewName(EmulatorView view);  // "Normal (1x)", "Large (2x)"
std::string_view SkinName(EmulatorSkin skin);  // "Default", "None"

// Where the emulator draws the LCD inside its window, for one model, view and skin.
struct LcdGeometryEntry {
    CalculatorModel model;  // TI92 entries serve the TI-92 Plus too
    EmulatorView view;
    EmulatorSkin skin;
    int windowWidth;  // outer width W of the emulator's window
    int offsetX, offsetY;  // LCD top-left from the window's outer top-left
    int lcdWidth, lcdHeight;
};

// All 28 entries.
std::span<const LcdGeometryEntry> LcdGeometryTable();

// The entry for a model and an outer window width, chosen by exact width.
std::optional<LcdGeometryEntry> FindLcdGeometry(CalculatorModel model, int windowWidth);
// The entry for a model, view and skin (for the stand-in that plays the emulator).
std::optional<LcdGeometryEntry> LcdGeometryFor(CalculatorModel model, EmulatorView view, EmulatorSkin skin);

using gfx::Rect;

// How a grab builds its bitmap: size, rectangles drawn in order (outer-colour edge,
// inner-colour fill), then the LCD copied to `lcd`.
struct GrabLayout {
    int bitmapWidth = 0, bitmapHeight = 0;
    Rect rectangles[2];
    int rectangleCount = 0;
    Rect lcd;
};

// A border mode outside 0..2 (no list selection) is laid out as "WITHOUT".
GrabLayout LayoutGrab(const LcdGeometryEntry& entry, int borderMode);

// Everything one grab needs: the screen rectangle to copy and the output layout,
// for the window in front with its outer rectangle. Null when the table has no
// entry for the model and that window's width.
struct GrabPlan {
    LcdGeometryEntry entry;
    Rect source;  // screen coordinates
    GrabLayout layout;
};
std::optional<GrabPlan> PlanGrab(CalculatorModel model, const Rect& windowRect, int borderMode);

}  // namespace core
