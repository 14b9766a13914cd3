// The program's LCD grab against the real stand-in: every geometry entry with
// every border mode, pixel for pixel, rings included.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/Grabber.h"
#include "core/LcdGeometry.h"
#include "tests/windows/ChildProcess.h"
#include "tests/windows/TestDoubles.h"
#include "tests/windows/GifCheck.h"
#include "tools/standin/LcdScene.h"

namespace {

constexpr gfx::Color kInner = gfx::MakeColor(250, 20, 120);
constexpr gfx::Color kOuter = gfx::MakeColor(10, 200, 90);

TEST(ScreenGrabber, EveryEntryAndBorderModeGivesTheFramedLcd) {
    app::ScreenGrabber grabber;
    for (const auto& entry : core::LcdGeometryTable()) {
        const std::string model(core::ModelTitleText(entry.model));
        SCOPED_TRACE(model + " " + std::string(core::ViewName(entry.view)) + " " + std::string(core::SkinName(entry.skin)));
        wintest::ChildProcess standIn("LcdStandIn.exe", wintest::StandInArgs(entry, "card"));
        HWND window = standIn.WaitForWindow("Virtual TI - " + model);
        ASSERT_NE(window, nullptr);
        ::SetForegroundWindow(window);
        const int scale = entry.view == core::EmulatorView::Large2x ? 2 : 1;
        const gfx::Bitmap lcd = standin::RenderLcd(standin::Content::TestCard, entry.lcdWidth, entry.lcdHeight, scale, 0);
        for (int mode : {0, 1, 2, 3}) {
            const gfx::Bitmap expected = wintest::Framed(lcd, entry, mode, kInner, kOuter);
            gfx::Bitmap grabbed;
            // The stand-in's picture reaches the screen a little after its window.
            for (int attempt = 0; attempt < 100; ++attempt) {
                ASSERT_TRUE(grabber.ScreenShotActiveWindow(grabbed, {entry.model, mode, kInner, kOuter})) << mode;
                if (grabbed == expected) break;
                ::Sleep(50);
            }
            EXPECT_TRUE(grabbed == expected) << "border mode " << mode;
        }
        standIn.Close(window);
    }
}

TEST(ScreenGrabber, WrongWidthOrModelLeavesTheBitmapAlone) {
    app::ScreenGrabber grabber;
    wintest::ChildProcess standIn("LcdStandIn.exe", {"--model", "TI-89", "--width-offset", "-1", "--advance", "message"});
    HWND window = standIn.WaitForWindow("Virtual TI - TI-89");
    ASSERT_NE(window, nullptr);
    ::SetForegroundWindow(window);
    gfx::Bitmap bitmap(7, 5);
    bitmap.Fill(kInner);
    const gfx::Bitmap before = bitmap;
    EXPECT_FALSE(grabber.ScreenShotActiveWindow(bitmap, {core::CalculatorModel::TI89, 1, kInner, kOuter}));
    EXPECT_TRUE(bitmap == before);
    standIn.Close(window);

    wintest::ChildProcess fits("LcdStandIn.exe", {"--model", "TI-89", "--advance", "message"});
    window = fits.WaitForWindow("Virtual TI - TI-89");
    ASSERT_NE(window, nullptr);
    ::SetForegroundWindow(window);
    EXPECT_FALSE(grabber.ScreenShotActiveWindow(bitmap, {core::CalculatorModel::None, 1, kInner, kOuter}));
    EXPECT_TRUE(bitmap == before);
    fits.Close(window);
}

}  // namespace
