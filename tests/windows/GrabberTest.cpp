// The program's LCD grab against the real stand-in: every geometry entry with
// every border mode, pixel for pixel, rings included.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/Grabber.h"
#include "core/LcdGeometry.h"
#include "tests/windows/ChildProcess.h"
#include "tests/windows/TestDoubles.h"
#include "tests/windows/GifCheck.h"
#include "tools/standin/LcdScene.h"
#include "ui/DibDraw.h"
#include "ui/Handles.h"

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

// Grabs until the picture matches (the screen lags behind painting a little) and
// returns the last grab.
gfx::Bitmap GrabWhenShown(app::ScreenGrabber& grabber, const app::GrabSettings& settings, const gfx::Bitmap& expected) {
    gfx::Bitmap grabbed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!grabber.ScreenShotActiveWindow(grabbed, settings)) break;
        if (grabbed == expected) break;
        ::Sleep(50);
    }
    return grabbed;
}

// The grabber keeps its framed picture between grabs: the rings must follow every
// change of colours and modes, and into a bitmap of another size or format.
TEST(ScreenGrabber, RingsFollowTheSettingsFromGrabToGrab) {
    const auto entry = *core::LcdGeometryFor(core::CalculatorModel::TI92, core::EmulatorView::Large2x,
                                             core::EmulatorSkin::None);
    wintest::ChildProcess standIn("LcdStandIn.exe", wintest::StandInArgs(entry, "card"));
    HWND window = standIn.WaitForWindow("Virtual TI - TI-92");
    ASSERT_NE(window, nullptr);
    ::SetForegroundWindow(window);
    const gfx::Bitmap lcd = standin::RenderLcd(standin::Content::TestCard, entry.lcdWidth, entry.lcdHeight, 2, 0);
    struct Case {
        int mode;
        gfx::Color inner, outer;
    };
    // Each change alone: the outer colour, the inner one (shown in mode 2 only), the mode.
    const Case cases[] = {{2, kInner, kOuter}, {2, kInner, kInner}, {2, kOuter, kInner},
                          {1, kOuter, kInner}, {2, kOuter, kInner}, {0, kOuter, kInner}};
    app::ScreenGrabber grabber;
    gfx::Bitmap grabbed(3, 2, gfx::PixelFormat::Bits8);
    for (const Case& c : cases) {
        SCOPED_TRACE("border mode " + std::to_string(c.mode) + " inner " + std::to_string(c.inner));
        const gfx::Bitmap expected = wintest::Framed(lcd, entry, c.mode, c.inner, c.outer);
        ASSERT_TRUE(grabber.ScreenShotActiveWindow(grabbed, {entry.model, c.mode, c.inner, c.outer}));
        if (!(grabbed == expected)) grabbed = GrabWhenShown(grabber, {entry.model, c.mode, c.inner, c.outer}, expected);
        EXPECT_TRUE(grabbed == expected);
    }
    standIn.Close(window);
}

// What the screen does not show of the LCD comes out black, also after grabs that
// saw the whole LCD: the same picture as a grabber's first grab.
TEST(ScreenGrabber, TheLcdPartOffTheScreenIsBlack) {
    const auto entry = *core::LcdGeometryFor(core::CalculatorModel::TI89, core::EmulatorView::Normal1x,
                                             core::EmulatorSkin::None);
    wintest::ChildProcess standIn("LcdStandIn.exe", wintest::StandInArgs(entry, "card"));
    HWND window = standIn.WaitForWindow("Virtual TI - TI-89");
    ASSERT_NE(window, nullptr);
    ::SetForegroundWindow(window);
    const app::GrabSettings settings{entry.model, 2, kInner, kOuter};
    const gfx::Bitmap lcd = standin::RenderLcd(standin::Content::TestCard, entry.lcdWidth, entry.lcdHeight, 1, 0);
    app::ScreenGrabber grabber;
    const gfx::Bitmap whole = wintest::Framed(lcd, entry, 2, kInner, kOuter);
    ASSERT_TRUE(GrabWhenShown(grabber, settings, whole) == whole);

    // The window's left edge moved past the screen's, hiding the LCD's first columns.
    constexpr int kHidden = 10;
    RECT outer;
    ASSERT_TRUE(::GetWindowRect(window, &outer));
    ASSERT_TRUE(::SetWindowPos(window, nullptr, -(entry.offsetX + kHidden), outer.top, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    gfx::Bitmap cut = lcd;
    for (int y = 0; y < cut.Height(); ++y)
        for (int x = 0; x < kHidden; ++x) cut.SetPixelColor(x, y, 0);
    const gfx::Bitmap expected = wintest::Framed(cut, entry, 2, kInner, kOuter);
    // The columns on the screen show the card, or black where a platform copies
    // nothing of a rectangle that leaves the screen (Wine).
    const core::Rect shown = core::LayoutGrab(entry, 2).lcd;
    auto matches = [&](const gfx::Bitmap& grabbed) {
        if (grabbed.Width() != expected.Width() || grabbed.Height() != expected.Height()) return false;
        for (int y = 0; y < expected.Height(); ++y)
            for (int x = 0; x < expected.Width(); ++x) {
                const gfx::Color got = grabbed.PixelColor(x, y);
                const bool mayBeBlack = shown.Contains(x - kHidden, y);
                if (got != expected.PixelColor(x, y) && !(mayBeBlack && got == 0)) return false;
            }
        return true;
    };
    gfx::Bitmap grabbed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        ASSERT_TRUE(grabber.ScreenShotActiveWindow(grabbed, settings));
        if (matches(grabbed)) break;
        ::Sleep(50);
    }
    EXPECT_TRUE(matches(grabbed));
    app::ScreenGrabber first;
    gfx::Bitmap fresh;
    ASSERT_TRUE(first.ScreenShotActiveWindow(fresh, settings));
    EXPECT_TRUE(grabbed == fresh);
    standIn.Close(window);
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

// The canvas a grab copies into: a source rectangle reaching past what the source
// holds leaves black, never what the canvas held before.
TEST(DibCanvas, WhatTheSourceLacksComesOutBlack) {
    constexpr gfx::Color kRed = gfx::MakeColor(200, 0, 0), kWhite = gfx::MakeColor(255, 255, 255);
    gfx::Bitmap red(10, 6);
    red.Fill(kRed);
    const ui::WindowDc screen = ui::WindowDc::Client(nullptr);
    ui::DibCanvas source(screen.Get(), red.Width(), red.Height());
    source.Assign(red);
    gfx::Bitmap white(12, 8);
    white.Fill(kWhite);
    ui::DibCanvas canvas(screen.Get(), white.Width(), white.Height());
    struct Case {
        int x, y;  // of an 8 x 4 rectangle of the source, copied to (2, 1)
    };
    for (const Case c : {Case{0, 0}, Case{2, 2}, Case{-3, 0}, Case{5, -2}, Case{20, 0}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        canvas.Assign(white);
        canvas.CopyFrom(source.Dc(), c.x, c.y, 8, 4, 2, 1);
        gfx::Bitmap copied;
        canvas.CopyTo(copied);
        gfx::Bitmap expected = white;
        for (int y = 1; y < 5; ++y)
            for (int x = 2; x < 10; ++x) {
                const bool held = core::Rect{0, 0, red.Width(), red.Height()}.Contains(x - 2 + c.x, y - 1 + c.y);
                expected.SetPixelColor(x, y, held ? kRed : 0);
            }
        EXPECT_TRUE(copied == expected);
    }
}

}  // namespace
