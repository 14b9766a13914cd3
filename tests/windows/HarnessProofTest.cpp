// The test harness itself: the stand-in must put every LCD exactly where the
// geometry table says, and a screen copy must give back its pixels unchanged.
#include <gtest/gtest.h>

#include <string>

#include "core/LcdGeometry.h"
#include "tests/windows/ChildProcess.h"
#include "tests/windows/TestDoubles.h"
#include "tools/standin/LcdScene.h"
#include "tools/standin/StandInOptions.h"
#include "ui/DibDraw.h"

namespace {

// Trace label for one table entry, so that a failure inside the loop over the table names the
// model, view and skin it belongs to.
std::string Describe(const core::LcdGeometryEntry& e) {
    return std::string(core::ModelTitleText(e.model)) + " " + std::string(core::ViewName(e.view)) + " skin " +
           std::string(core::SkinName(e.skin));
}

// Screen copies lag behind painting a little under Wine: poll until the picture
// matches or a few seconds have passed, and return the last copy.
gfx::Bitmap GrabWhenShown(const gfx::Bitmap& expected, int x, int y) {
    gfx::Bitmap grabbed;
    // A hundred tries with 50 ms between them give up after about five seconds. The last copy goes
    // back even when it differs, so the caller has to compare it again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        grabbed = ui::CopyFromScreen(x, y, expected.Width(), expected.Height());
        if (grabbed == expected) break;
        ::Sleep(50);
    }
    return grabbed;
}

}  // namespace

TEST(HarnessProof, EveryGeometryEntryIsGrabbedPixelForPixel) {
    const auto table = core::LcdGeometryTable();
    // The fixed count keeps a shortened or empty table from passing because the loop below had
    // little or nothing to check.
    ASSERT_EQ(table.size(), 28u);
    for (const auto& entry : table) {
        SCOPED_TRACE(Describe(entry));
        const std::string model(core::ModelTitleText(entry.model));
        wintest::ChildProcess standIn("LcdStandIn.exe", wintest::StandInArgs(entry, "card"));
        HWND window = standIn.WaitForWindow("Virtual TI - " + model);
        ASSERT_NE(window, nullptr);
        RECT outer;
        ASSERT_TRUE(::GetWindowRect(window, &outer));
        // The LCD offsets are measured from the window's outer corner, so the outer width, frame
        // included, has to be the table's.
        EXPECT_EQ(outer.right - outer.left, entry.windowWidth);
        ::SetForegroundWindow(window);

        const int scale = entry.view == core::EmulatorView::Large2x ? 2 : 1;
        const gfx::Bitmap expected =
            standin::RenderLcd(standin::Content::TestCard, entry.lcdWidth, entry.lcdHeight, scale, 0);
        // The corner comes from GetWindowRect in screen coordinates, which is also what the screen
        // copy takes; no client-area conversion is needed.
        const gfx::Bitmap grabbed = GrabWhenShown(expected, outer.left + entry.offsetX, outer.top + entry.offsetY);
        EXPECT_TRUE(grabbed == expected) << "the grabbed LCD differs from what the stand-in painted";
        standIn.Close(window);
    }
}

TEST(HarnessProof, WidthOffsetMovesTheWindowOffTheTable) {
    wintest::ChildProcess standIn("LcdStandIn.exe", {"--model", "TI-89", "--width-offset", "1", "--advance", "message"});
    HWND window = standIn.WaitForWindow("Virtual TI - TI-89");
    ASSERT_NE(window, nullptr);
    RECT outer;
    ::GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 169);
    // The lookup goes by model and exact width: at 169 pixels, one more than asked for by default,
    // no TI-89 entry may be found.
    EXPECT_FALSE(core::FindLcdGeometry(core::CalculatorModel::TI89, outer.right - outer.left));
    standIn.Close(window);
}

TEST(HarnessProof, StepMessageAdvancesTheMovingContent) {
    wintest::ChildProcess standIn("LcdStandIn.exe", {"--model", "TI-83", "--advance", "message", "--x", "50", "--y", "50"});
    HWND window = standIn.WaitForWindow("Virtual TI - TI-83");
    ASSERT_NE(window, nullptr);
    // Each step message answers with the number of steps made so far, which shows that it was
    // handled before the picture is compared.
    EXPECT_EQ(::SendMessageA(window, standin::kStepMessage, 0, 0), 1);
    EXPECT_EQ(::SendMessageA(window, standin::kStepMessage, 0, 0), 2);
    ::SetForegroundWindow(window);
    RECT outer;
    ::GetWindowRect(window, &outer);
    // The last argument is the step count reached above, 2. The LCD is 96 x 64 at scale 1 and
    // starts 4 pixels right of and 23 below the window's corner.
    const gfx::Bitmap expected = standin::RenderLcd(standin::Content::Moving, 96, 64, 1, 2);
    EXPECT_TRUE(GrabWhenShown(expected, outer.left + 4, outer.top + 23) == expected);
    standIn.Close(window);
}
