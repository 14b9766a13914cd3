/*
 * Finds where the emulator's LCD lies on the screen and lays out the bitmap a grab copies it into.
 * One constant table feeds everything: PlanGrab looks up the row by model and window width, shifts
 * its offsets by the window's position and passes the row to LayoutGrab for the border. No state
 * is kept, and the lookups return copies of rows.
 */
#include "core/LcdGeometry.h"

#include <array>

namespace core {
namespace {

using M = CalculatorModel;
using V = EmulatorView;
using S = EmulatorSkin;

// Within one model the four widths must differ, because FindLcdGeometry tells view and skin apart
// by width alone. Different models may share one: 136 serves both TI86 and TI85. Rows without a
// skin follow a rule, LCD width plus 8 with the offset at 4, 23. Skinned rows don't scale exactly
// between views (TI86 is 191 wide, then 383), so each is listed.
constexpr std::array<LcdGeometryEntry, 28> kTable = {{
    {M::TI92, V::Normal1x, S::Default, 579, 124, 58, 240, 128},
    {M::TI92, V::Normal1x, S::None, 248, 4, 23, 240, 128},
    {M::TI92, V::Large2x, S::Default, 1036, 244, 94, 480, 256},
    {M::TI92, V::Large2x, S::None, 488, 4, 23, 480, 256},
    {M::TI89, V::Normal1x, S::Default, 222, 30, 52, 160, 100},
    {M::TI89, V::Normal1x, S::None, 168, 4, 23, 160, 100},
    {M::TI89, V::Large2x, S::Default, 444, 60, 104, 320, 200},
    {M::TI89, V::Large2x, S::None, 328, 4, 23, 320, 200},
    {M::TI86, V::Normal1x, S::Default, 191, 32, 37, 128, 64},
    {M::TI86, V::Normal1x, S::None, 136, 4, 23, 128, 64},
    {M::TI86, V::Large2x, S::Default, 383, 64, 75, 256, 128},
    {M::TI86, V::Large2x, S::None, 264, 4, 23, 256, 128},
    {M::TI85, V::Normal1x, S::Default, 181, 25, 30, 128, 64},
    {M::TI85, V::Normal1x, S::None, 136, 4, 23, 128, 64},
    {M::TI85, V::Large2x, S::Default, 362, 50, 61, 256, 128},
    {M::TI85, V::Large2x, S::None, 264, 4, 23, 256, 128},
    {M::TI83Plus, V::Normal1x, S::Default, 150, 28, 39, 96, 64},
    {M::TI83Plus, V::Normal1x, S::None, 112, 4, 23, 96, 64},
    {M::TI83Plus, V::Large2x, S::Default, 301, 56, 79, 192, 128},
    {M::TI83Plus, V::Large2x, S::None, 200, 4, 23, 192, 128},
    {M::TI83, V::Normal1x, S::Default, 149, 25, 39, 96, 64},
    {M::TI83, V::Normal1x, S::None, 112, 4, 23, 96, 64},
    {M::TI83, V::Large2x, S::Default, 299, 51, 79, 192, 128},
    {M::TI83, V::Large2x, S::None, 200, 4, 23, 192, 128},
    {M::TI82, V::Normal1x, S::Default, 138, 18, 42, 96, 64},
    {M::TI82, V::Normal1x, S::None, 112, 4, 23, 96, 64},
    {M::TI82, V::Large2x, S::Default, 269, 33, 61, 192, 128},
    {M::TI82, V::Large2x, S::None, 200, 4, 23, 192, 128},
}};

// Both lookups must map the model through here, since the table has no TI92Plus rows and a direct
// comparison would find nothing.
CalculatorModel TableModel(CalculatorModel model) {
    return model == CalculatorModel::TI92Plus ? CalculatorModel::TI92 : model;
}

}  // namespace

std::string_view ViewName(EmulatorView view) { return view == EmulatorView::Normal1x ? "Normal (1x)" : "Large (2x)"; }
std::string_view SkinName(EmulatorSkin skin) { return skin == EmulatorSkin::Default ? "Default" : "None"; }

std::span<const LcdGeometryEntry> LcdGeometryTable() { return kTable; }

std::optional<LcdGeometryEntry> FindLcdGeometry(CalculatorModel model, int windowWidth) {
    const CalculatorModel key = TableModel(model);
    for (const auto& e : kTable)
        if (e.model == key && e.windowWidth == windowWidth) return e;
    return std::nullopt;
}

std::optional<LcdGeometryEntry> LcdGeometryFor(CalculatorModel model, EmulatorView view, EmulatorSkin skin) {
    const CalculatorModel key = TableModel(model);
    for (const auto& e : kTable)
        if (e.model == key && e.view == view && e.skin == skin) return e;
    return std::nullopt;
}

GrabLayout LayoutGrab(const LcdGeometryEntry& entry, int borderMode) {
    // Lists report -1 for no selection, which would otherwise give a negative margin and a bitmap
    // smaller than the LCD.
    if (borderMode < 0 || borderMode > 2) borderMode = 0;
    const int w = entry.lcdWidth, h = entry.lcdHeight;
    const bool large = entry.view == EmulatorView::Large2x;
    GrabLayout layout;
    // Ring width in pixels, per border, for this view.
    const int ring = large ? 2 : 1;
    // The margin surrounds the LCD on all four sides. For a 192 x 128 LCD in the large view,
    // border mode 2 gives 2 * 2 = 4, so the bitmap is 200 x 136 and the LCD occupies 4, 4 to 196,
    // 132.
    const int margin = borderMode * ring;
    layout.bitmapWidth = w + 2 * margin;
    layout.bitmapHeight = h + 2 * margin;
    if (borderMode > 0) {
        layout.rectangles[layout.rectangleCount++] = {0, 0, layout.bitmapWidth, layout.bitmapHeight};
        if (large)
            layout.rectangles[layout.rectangleCount++] = {1, 1, layout.bitmapWidth - 1, layout.bitmapHeight - 1};
    }
    layout.lcd = {margin, margin, margin + w, margin + h};
    return layout;
}

std::optional<GrabPlan> PlanGrab(CalculatorModel model, const Rect& windowRect, int borderMode) {
    const auto entry = FindLcdGeometry(model, windowRect.Width());
    if (!entry) return std::nullopt;
    // Offsets count from the window's outer corner, so the caller must pass the outer rectangle,
    // not the client area. A TI83 window at 100, 50 and 149 wide gives a source of 125, 89 to 221,
    // 153: 96 x 64, the same size as `layout.lcd`, so the copy needs no scaling.
    const int left = windowRect.left + entry->offsetX, top = windowRect.top + entry->offsetY;
    return GrabPlan{*entry, {left, top, left + entry->lcdWidth, top + entry->lcdHeight}, LayoutGrab(*entry, borderMode)};
}

}  // namespace core
