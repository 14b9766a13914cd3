// Lumigrab as it runs: the real program beside the LCD stand-in, driven from
// this test through its own controls, hotkey and message boxes. The written
// GIFs are decoded with giflib and compared pixel for pixel with what the
// stand-in drew, framed and reduced as configured.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/ProfileStore.h"
#include "app/Version.h"
#include "core/CaptureRules.h"
#include "core/LcdGeometry.h"
#include "effects/Effects.h"
#include "tests/windows/ChildProcess.h"
#include "tests/windows/TestDoubles.h"
#include "tests/windows/GifCheck.h"
#include "tests/windows/Scratch.h"
#include "tools/driver/RemoteControls.h"
#include "tools/standin/LcdScene.h"
#include "tools/standin/StandInOptions.h"
#include "ui/FileSystem.h"
#include "ui/Unicode.h"

namespace {

namespace fs = std::filesystem;
using Model = core::CalculatorModel;

std::string Describe(const core::LcdGeometryEntry& e) {
    return std::string(core::ModelTitleText(e.model)) + " " + std::string(core::ViewName(e.view)) + " skin " +
           std::string(core::SkinName(e.skin));
}

using wintest::StandInArgs;

// Starts a program of the Linux side, which Wine runs natively. Wine hands back no
// handle that could be waited on, so callers watch for its effect.
bool StartLinuxProgram(std::string commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    if (info.hThread) ::CloseHandle(info.hThread);
    if (info.hProcess) ::CloseHandle(info.hProcess);
    return true;
}

// The settings file the program reads, found as the program finds it; put back as it
// was (or removed) when the test ends, so that what a test saves changes no other.
class SettingsFileKeeper {
public:
    SettingsFileKeeper() : path_(app::UserSettingsFile(L"Lumigrab.ini")) {
        if (fs::exists(path_)) before_ = wintest::ReadWholeFile(path_);
    }
    ~SettingsFileKeeper() {
        std::error_code ignored;
        if (!before_) {
            fs::remove(path_, ignored);
            return;
        }
        std::ofstream(fs::path(path_), std::ios::binary | std::ios::trunc) << *before_;
    }
    SettingsFileKeeper(const SettingsFileKeeper&) = delete;
    SettingsFileKeeper& operator=(const SettingsFileKeeper&) = delete;

    void WriteValue(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
        fs::create_directories(fs::path(path_).parent_path());
        ::WritePrivateProfileStringW(section, key, value.c_str(), path_.c_str());
    }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    std::optional<std::string> before_;
};

// Posts a click into a control at a point of its client area, as the mouse would.
void ClickAt(HWND window, int x, int y) {
    ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// An environment value as the system holds it, whatever the code page.
std::optional<std::wstring> EnvironmentText(const wchar_t* name) {
    const DWORD length = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0) return std::nullopt;
    std::wstring value(length, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), length));
    return value;
}

// A file name of the test's text (UTF-8), as the system takes it.
fs::path PathOf(const std::string& utf8) { return fs::path(ui::Wide(utf8)); }

using wintest::FilesIn;

// A file in a scratch folder, as the test's text (UTF-8).
std::string Inside(const wintest::Scratch& folder, const std::string& name) {
    return ui::Utf8((folder.Path() / ui::Wide(name)).wstring());
}

HWND FocusOf(HWND anyWindowOfThread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(anyWindowOfThread, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// Clicks into a box and waits until it has the focus, so that what is typed next
// comes after its entry.
bool ClickInto(HWND box) {
    ClickAt(box, 3, 3);
    return remote::WaitUntil([&] { return FocusOf(box) == box; }, 5000);
}

class EndToEnd : public ::testing::Test {
protected:
    EndToEnd() {
        folder = fs::temp_directory_path() / ("lumigrab-e2e-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        Start();
    }
    ~EndToEnd() override {
        Stop();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void Start() {
        // The runs in a locale of their own say which code page they expect.
        if (const auto codePage = EnvironmentText(L"LUMIGRAB_EXPECTED_ACP")) {
            EXPECT_EQ(::GetACP(), UINT(std::stoi(*codePage)));
        }
        lumigrab.emplace("Lumigrab.exe", std::vector<std::string>{});
        main = lumigrab->WaitForWindow("Lumigrab - Version " LUMIGRAB_VERSION);
    }
    void Stop() {
        if (!lumigrab) return;
        if (auto box = remote::WaitForMessageBox(main, 0)) remote::Answer(*box, IDOK);
        lumigrab->Close(main);
        lumigrab.reset();
        main = nullptr;
    }
    // A new start of the program; whileClosed runs between the two.
    void Restart(const std::function<void()>& whileClosed = {}) {
        Stop();
        if (whileClosed) whileClosed();
        Start();
    }

    HWND Control(const char* name) { return remote::Control(main, name); }
    std::string Target(const std::string& name) const { return ui::Utf8((folder / name).wstring()); }

    // Activating Lumigrab runs its search for the emulator.
    void Activate() {
        ::SetForegroundWindow(main);
        remote::WaitUntil([&] { return ::GetForegroundWindow() == main; }, 5000);
        wintest::PumpFor(100);
    }
    void Configure(int type, int border, const std::string& target) {
        remote::SelectItem(Control("CB_type"), type);
        remote::SelectItem(Control("CB_border"), border);
        remote::SelectItem(Control("CB_palette"), 1);  // "GRAYSCALE (256 SHADES)"
        remote::SelectItem(Control("CB_dith"), 0);     // "NEAREST"
        remote::SetText(Control("ED_target"), target);
    }
    bool RunEnded() {
        HWND capture = Control("BT_capture");
        return ::IsWindowEnabled(capture) && remote::TextOf(capture) == "Capture";
    }
    // Waits for the file (UTF-8) and for the button to be idle again.
    bool WaitForSave(const std::string& file) {
        const fs::path path = PathOf(file);
        return remote::WaitUntil([&] { return fs::exists(path) && RunEnded(); }, 30000);
    }
    // The box the run ended with, or "nothing saved".
    std::string Problem() {
        const auto box = remote::WaitForMessageBox(main, 100);
        return box ? box->caption + ": " + box->text : "nothing saved";
    }
    // Captures into a target typed key by key into the box and waits for the question
    // the capture asks first.
    std::optional<remote::MessageBoxInfo> CaptureAsked(const std::string& target) {
        if (!remote::TypeText(Control("ED_target"), target)) return std::nullopt;
        remote::Click(Control("BT_capture"));
        return remote::WaitForMessageBox(main, 15000);
    }
    int SpinValue(const char* name) {
        return std::stoi(remote::TextOf(::FindWindowExA(Control(name), nullptr, "Edit", nullptr)));
    }
    // The picture the program should write: the LCD framed in the default colours,
    // adjusted by the effects the page shows (a loaded configuration may set them;
    // noise stays 0 so that the result is known), reduced to greys.
    std::vector<gfx::Rgb> Expected(const gfx::Bitmap& lcd, const core::LcdGeometryEntry& entry, int border,
                                   gif::ReductionMethod reduction = gif::ReductionMethod::GrayShades) {
        gfx::Bitmap picture = wintest::Framed(lcd, entry, border, gfx::kWhite, gfx::kBlack);
        if (const int contrast = SpinValue("SE_contrast")) effects::ContrastEffect(picture, contrast);
        if (const int lightness = SpinValue("SE_Lightness")) effects::LightnessEffect(picture, lightness);
        if (const int darkness = SpinValue("SE_Darkness")) effects::DarknessEffect(picture, darkness);
        EXPECT_EQ(SpinValue("SE_Noise"), 0);
        if (::SendMessageA(Control("CB_Invert"), BM_GETCHECK, 0, 0) == BST_CHECKED) effects::InvertEffect(picture);
        return wintest::ReducedPixels(std::move(picture), reduction, gif::DitherKind::NearestColor, 8);
    }
    // Clicks the hotkey button; true once its caption tells the new state.
    bool SwitchHotkey(bool on) {
        HWND activate = Control("BT_Activate");
        remote::Click(activate);
        return remote::WaitUntil([&] { return remote::TextOf(activate) == (on ? "Desactivate" : "Activate"); }, 5000);
    }
    // The hotkey as the system hands it to the program.
    void PressHotkey(ATOM hotkey) { ::PostMessageA(main, WM_HOTKEY, hotkey, MAKELPARAM(0, VK_SNAPSHOT)); }
    // What the program should write for each of the stand-in's first moving pictures.
    std::vector<std::vector<gfx::Rgb>> ExpectedMoving(const core::LcdGeometryEntry& entry, int steps, int border) {
        std::vector<std::vector<gfx::Rgb>> pictures;
        for (int step = 0; step < steps; ++step)
            pictures.push_back(Expected(
                standin::RenderLcd(standin::Content::Moving, entry.lcdWidth, entry.lcdHeight, 1, step), entry, border));
        return pictures;
    }
    // For every frame recorded (a composed frame lasts 10 hundredths a recorded frame at
    // a GIF interval of 100 ms), which of the drawn pictures it shows.
    std::vector<int> RecordedSteps(const std::string& file, const std::vector<std::vector<gfx::Rgb>>& drawn) {
        std::vector<int> steps;
        const auto shown = wintest::ComposeGifFile(PathOf(file));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const auto& picture = shown[i];
            const auto it = std::find(drawn.begin(), drawn.end(), picture.pixels);
            EXPECT_NE(it, drawn.end()) << "shown frame " << i << " is none of the drawn pictures";
            EXPECT_GT(picture.delay, 0);
            EXPECT_EQ(picture.delay % 10, 0);
            if (it == drawn.end()) return {};
            steps.insert(steps.end(), std::size_t(picture.delay / 10), int(it - drawn.begin()));
        }
        return steps;
    }
    // The number the frame counter shows, 0 before the first frame.
    static int CounterValue(HWND counterText) {
        const std::string shown = remote::TextOf(counterText);
        return shown.empty() ? 0 : std::stoi(shown);
    }
    int ActivePage() { return int(::SendMessageA(Control("PC_01"), TCM_GETCURSEL, 0, 0)); }
    // The page control's tabs are 160 wide: "Configuration", then "Capture".
    void ClickTab(int index) { ClickAt(Control("PC_01"), 160 * index + 80, 10); }

    fs::path folder;
    SettingsFileKeeper settings;  // after the program has gone
    std::optional<wintest::ChildProcess> lumigrab;
    HWND main = nullptr;
};

TEST_F(EndToEnd, StillImageOfEveryGeometryEntryMatchesWhatTheStandInDrew) {
    ASSERT_NE(main, nullptr);
    // The tones of the built-in configuration.
    remote::SetSpinValue(Control("SE_contrast"), 350);
    remote::SetSpinValue(Control("SE_Lightness"), -50);
    remote::SetSpinValue(Control("SE_Darkness"), -50);
    const auto table = core::LcdGeometryTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& entry = table[i];
        const int border = int(i % 3);
        SCOPED_TRACE(Describe(entry) + " border " + std::to_string(border));
        wintest::ChildProcess standIn("LcdStandIn.exe", StandInArgs(entry, "card"));
        HWND window = standIn.WaitForWindow("Virtual TI - " + std::string(core::ModelTitleText(entry.model)));
        ASSERT_NE(window, nullptr);
        Activate();
        const std::string file = Target("entry" + std::to_string(i) + ".gif");
        Configure(1, border, file);
        remote::Click(Control("BT_capture"));
        const bool saved = WaitForSave(file);
        if (!saved) {
            const auto box = remote::WaitForMessageBox(main, 100);
            FAIL() << "nothing saved" << (box ? ": " + box->text : std::string());
        }
        const auto shown = wintest::ComposeGifFile(PathOf(file));
        ASSERT_EQ(shown.size(), 1u);
        const int scale = entry.view == core::EmulatorView::Large2x ? 2 : 1;
        const gfx::Bitmap lcd = standin::RenderLcd(standin::Content::TestCard, entry.lcdWidth, entry.lcdHeight, scale, 0);
        EXPECT_TRUE(shown[0].pixels == Expected(lcd, entry, border)) << "the GIF differs from the stand-in's LCD";
        standIn.Close(window);
    }
}

// The stand-in steps its content twice while the recording runs (the counter window
// says how far it got); a second hotkey press stops it. Only lists are set, as a
// loaded configuration leaves them, so the hotkey is not held back by a change mark
// and the capture interval is whatever the configuration says.
TEST_F(EndToEnd, AnimationStoppedBySecondHotkeyHoldsTheDrawnSequence) {
    ASSERT_NE(main, nullptr);
    const auto entry = *core::LcdGeometryFor(Model::TI83, core::EmulatorView::Normal1x, core::EmulatorSkin::None);
    wintest::ChildProcess standIn("LcdStandIn.exe", StandInArgs(entry, "moving"));
    HWND window = standIn.WaitForWindow("Virtual TI - TI-83");
    ASSERT_NE(window, nullptr);
    Activate();
    const std::string file = Target("animation.gif");
    Configure(0, 2, file);
    ASSERT_TRUE(SwitchHotkey(true));
    const ATOM hotkey = ::GlobalFindAtomA("ZazodezEVHotkey");
    ASSERT_NE(hotkey, 0);

    PressHotkey(hotkey);
    HWND counter = remote::WaitForTopWindow("Contador");
    ASSERT_NE(counter, nullptr);
    HWND counterText = remote::Control(counter, "LB_contador");
    const auto reach = [&](int frame) {
        return remote::WaitUntil([&] { return std::stoi("0" + remote::TextOf(counterText)) >= frame; }, 30000);
    };
    ASSERT_TRUE(reach(6));
    ::SendMessageA(window, standin::kStepMessage, 0, 0);
    ASSERT_TRUE(reach(12));
    ::SendMessageA(window, standin::kStepMessage, 0, 0);
    ASSERT_TRUE(reach(18));
    PressHotkey(hotkey);
    ASSERT_TRUE(WaitForSave(file));
    EXPECT_FALSE(::IsWindowVisible(counter));

    // Every composed frame is one of the drawn pictures, in the order drawn, and all
    // three were recorded.
    const auto drawn = ExpectedMoving(entry, 3, 2);
    const auto shown = wintest::ComposeGifFile(PathOf(file));
    ASSERT_GE(shown.size(), 3u);
    std::vector<int> steps;
    for (const auto& picture : shown) {
        const auto it = std::find(drawn.begin(), drawn.end(), picture.pixels);
        ASSERT_NE(it, drawn.end()) << "frame " << steps.size() << " is none of the drawn pictures";
        steps.push_back(int(it - drawn.begin()));
    }
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.front(), 0);
    EXPECT_EQ(steps.back(), 2);
    EXPECT_EQ(std::set<int>(steps.begin(), steps.end()).size(), 3u);
    SwitchHotkey(false);
    standIn.Close(window);
}

// A real key press on the X display while the emulator has the focus: the hotkey
// works whichever program is active.
TEST_F(EndToEnd, PressingTheChosenKeyBesideTheEmulatorCaptures) {
    ASSERT_NE(main, nullptr);
    const auto entry = *core::LcdGeometryFor(Model::TI89, core::EmulatorView::Normal1x, core::EmulatorSkin::None);
    wintest::ChildProcess standIn("LcdStandIn.exe", StandInArgs(entry, "card"));
    HWND window = standIn.WaitForWindow("Virtual TI - TI-89");
    ASSERT_NE(window, nullptr);
    Activate();
    struct Case {
        int choice;
        const char* key;
    };
    for (const Case c : {Case{0, "Print"}, Case{1, "Num_Lock"}}) {
        SCOPED_TRACE(c.key);
        const std::string file = Target(std::string(c.key) + ".gif");
        Configure(1, 1, file);
        remote::SelectItem(Control("CB_hotkey"), c.choice);
        ASSERT_TRUE(SwitchHotkey(true));
        ASSERT_TRUE(StartLinuxProgram(
            "Z:\\usr\\bin\\xdotool search --onlyvisible --name \"^Virtual TI - TI-89$\" windowfocus --sync key " +
            std::string(c.key)));
        EXPECT_TRUE(WaitForSave(file));
        if (fs::exists(PathOf(file))) {
            const auto shown = wintest::ComposeGifFile(PathOf(file));
            ASSERT_EQ(shown.size(), 1u);
            const gfx::Bitmap lcd = standin::RenderLcd(standin::Content::TestCard, 160, 100, 1, 0);
            EXPECT_TRUE(shown[0].pixels == Expected(lcd, entry, 1));
        }
        ASSERT_TRUE(SwitchHotkey(false));
    }
    standIn.Close(window);
}

TEST_F(EndToEnd, RefusalsAndFailuresAreReportedInMessageBoxes) {
    ASSERT_NE(main, nullptr);
    const auto ti89 = *core::LcdGeometryFor(Model::TI89, core::EmulatorView::Normal1x, core::EmulatorSkin::None);
    struct Case {
        const char* what;
        int widthOffset;  // -1: no stand-in
        std::string target;
        std::string caption, text;
    };
    const std::string missing = Target("missing\\calc.gif");
    const Case cases[] = {
        {"no emulator", -1, Target("none.gif"), "Atention", "VTI not found!"},
        {"one pixel too wide", 1, Target("wide.gif"), "Atention",
         "The calculator in Virtual TI was resized or the Skin is not original!\r"
         "Please, use only the \"Normal (1x)\" or \"Large (2x)\" view and the \"Default\" or \"None\" Skin."},
        {"missing folder", 0, missing, "Lumigrab",
         "Cannot create file " + missing + "\r\n" + ui::Utf8(ui::SystemMessage(ERROR_PATH_NOT_FOUND))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<wintest::ChildProcess> standIn;
        HWND window = nullptr;
        if (c.widthOffset >= 0) {
            auto args = StandInArgs(ti89, "card");
            args.insert(args.end(), {"--width-offset", std::to_string(c.widthOffset)});
            standIn.emplace("LcdStandIn.exe", args);
            window = standIn->WaitForWindow("Virtual TI - TI-89");
            ASSERT_NE(window, nullptr);
        }
        Activate();
        Configure(1, 0, c.target);
        remote::Click(Control("BT_capture"));
        const auto box = remote::WaitForMessageBox(main, 15000);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->caption, c.caption);
        EXPECT_EQ(box->text, c.text);
        remote::Answer(*box, IDOK);
        EXPECT_TRUE(remote::WaitUntil([&] { return RunEnded(); }, 5000));
        EXPECT_FALSE(fs::exists(PathOf(c.target)));
        if (c.widthOffset == 0) {
            // The image is still shown: a double-click saves it once the target is mended.
            const std::string mended = Target("mended.gif");
            remote::SetText(Control("ED_target"), mended);
            ::PostMessageA(Control("ImageGIF"), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
            ASSERT_TRUE(remote::WaitUntil([&] { return fs::exists(PathOf(mended)) && fs::file_size(PathOf(mended)) > 0; }, 5000));
            wintest::PumpFor(200);
            const auto shown = wintest::ComposeGifFile(PathOf(mended));
            ASSERT_EQ(shown.size(), 1u);
            const gfx::Bitmap lcd = standin::RenderLcd(standin::Content::TestCard, 160, 100, 1, 0);
            EXPECT_TRUE(shown[0].pixels == Expected(lcd, ti89, 0));
        }
        if (standIn) standIn->Close(window);
    }
}

// The frame limit comes from the settings file at start-up; a recording that reaches
// it ends by itself and is saved, with no stop and no warning.
TEST_F(EndToEnd, AnimationEndsByItselfAtTheFrameLimitOfTheSettingsFile) {
    constexpr int kLimit = 4;
    Restart([&] { settings.WriteValue(L"Configuration", L"Max. number of images in GIF", std::to_wstring(kLimit)); });
    ASSERT_NE(main, nullptr);
    const auto entry = *core::LcdGeometryFor(Model::TI83, core::EmulatorView::Normal1x, core::EmulatorSkin::None);
    wintest::ChildProcess standIn("LcdStandIn.exe", StandInArgs(entry, "moving"));
    HWND window = standIn.WaitForWindow("Virtual TI - TI-83");
    ASSERT_NE(window, nullptr);
    Activate();
    const std::string file = Target("limited.gif");
    Configure(0, 2, file);
    // Two waits of 150 ms a frame leave time to step the content between frames.
    remote::SetSpinValue(Control("RX_int_cap"), 150);
    remote::SetSpinValue(Control("RX_int_gif"), 100);
    remote::Click(Control("BT_capture"));
    HWND counter = remote::WaitForTopWindow("Contador");
    ASSERT_NE(counter, nullptr);
    HWND counterText = remote::Control(counter, "LB_contador");
    // The counter shows a frame's number just before its grab: at 2 the first frame
    // is recorded, and the last one is still two intervals away.
    ASSERT_TRUE(remote::WaitUntil(
        [&] {
            const std::string shown = remote::TextOf(counterText);
            return !shown.empty() && std::stoi(shown) >= 2;
        },
        30000));
    ::SendMessageA(window, standin::kStepMessage, 0, 0);
    ASSERT_TRUE(WaitForSave(file));
    EXPECT_FALSE(remote::WaitForMessageBox(main, 300)) << "a limit reached is not a failure";
    EXPECT_FALSE(::IsWindowVisible(counter));
    EXPECT_EQ(remote::TextOf(counterText), "0004");

    // A frame equal to the one before goes into its delay.
    const std::vector<int> steps = RecordedSteps(file, ExpectedMoving(entry, 2, 2));
    EXPECT_EQ(steps.size(), std::size_t(kLimit));
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.front(), 0);
    EXPECT_EQ(steps.back(), 1);
    standIn.Close(window);
}

// The emulator is lost a few frames into a recording: the frames recorded until then
// are saved as after a stop, then one message says what ended the recording.
TEST_F(EndToEnd, LosingTheEmulatorMidRecordingSavesTheFramesSoFarAndSaysWhy) {
    ASSERT_NE(main, nullptr);
    const auto entry = *core::LcdGeometryFor(Model::TI83, core::EmulatorView::Normal1x, core::EmulatorSkin::None);
    enum class Loss { Closed, ProcessEnded, OtherWindowInFront, Resized };
    struct Case {
        const char* what;
        Loss loss;
        std::string why;
    };
    const std::string gone = "The recording ended because the Virtual TI window was closed.";
    const Case cases[] = {
        {"closed", Loss::Closed, gone},
        {"process ended", Loss::ProcessEnded, gone},
        {"another window in front", Loss::OtherWindowInFront,
         "The recording ended because another window came in front of Virtual TI."},
        {"resized", Loss::Resized, core::kUnknownViewWarning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wintest::ChildProcess standIn("LcdStandIn.exe", StandInArgs(entry, "moving"));
        HWND window = standIn.WaitForWindow("Virtual TI - TI-83");
        ASSERT_NE(window, nullptr);
        Activate();
        const std::string file = Target(std::string("lost ") + c.what + ".gif");
        Configure(0, 2, file);
        remote::SetSpinValue(Control("RX_int_cap"), 150);
        remote::SetSpinValue(Control("RX_int_gif"), 100);
        remote::Click(Control("BT_capture"));
        HWND counter = remote::WaitForTopWindow("Contador");
        ASSERT_NE(counter, nullptr);
        HWND counterText = remote::Control(counter, "LB_contador");
        ASSERT_TRUE(remote::WaitUntil([&] { return CounterValue(counterText) >= 2; }, 30000));
        ::SendMessageA(window, standin::kStepMessage, 0, 0);
        ASSERT_TRUE(remote::WaitUntil([&] { return CounterValue(counterText) >= 4; }, 30000));

        HWND other = nullptr;
        switch (c.loss) {
        case Loss::Closed: standIn.Close(window); break;
        case Loss::ProcessEnded: {
            const ui::UniqueHandleObject process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, standIn.Id()));
            ASSERT_NE(process.Get(), nullptr);
            ASSERT_TRUE(::TerminateProcess(process.Get(), 1));
            ::WaitForSingleObject(process.Get(), 5000);
            break;
        }
        case Loss::OtherWindowInFront:
            other = ::CreateWindowExA(0, "STATIC", "In front", WS_POPUP | WS_VISIBLE, 600, 400, 210, 130, nullptr,
                                      nullptr, nullptr, nullptr);
            ::SetForegroundWindow(other);
            break;
        case Loss::Resized:
            ::SetWindowPos(window, nullptr, 0, 0, 333, 444, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        const auto box = remote::WaitForMessageBox(main, 30000);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->caption, "Atention");
        EXPECT_EQ(box->text, c.why + "\rWhat was recorded until then was saved in " + file + ".");
        remote::Answer(*box, IDOK);
        ASSERT_TRUE(remote::WaitUntil([&] { return RunEnded(); }, 5000));
        if (other) ::DestroyWindow(other);

        // The failed grab showed its number on the counter first.
        const int recorded = CounterValue(counterText) - 1;
        const std::vector<int> steps = RecordedSteps(file, ExpectedMoving(entry, 2, 2));
        EXPECT_EQ(int(steps.size()), recorded);
        EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.front(), 0);
        EXPECT_EQ(steps.back(), 1);
        if (standIn.Running()) standIn.Close(window);
    }
}

// A real-time animation lasts as long as the recording did, and shows what the
// stand-in drew in the order it drew it.
TEST_F(EndToEnd, ARealTimeAnimationPlaysAsLongAsItWasRecorded) {
    ASSERT_NE(main, nullptr);
    const auto entry = *core::LcdGeometryFor(Model::TI83, core::EmulatorView::Normal1x, core::EmulatorSkin::None);
    const auto drawn = ExpectedMoving(entry, 3, 2);
    for (const int interval : {20, 100}) {
        SCOPED_TRACE(interval);
        wintest::ChildProcess standIn("LcdStandIn.exe", StandInArgs(entry, "moving"));
        HWND window = standIn.WaitForWindow("Virtual TI - TI-83");
        ASSERT_NE(window, nullptr);
        Activate();
        const std::string file = Target("real time " + std::to_string(interval) + ".gif");
        Configure(2, 2, file);
        remote::SetSpinValue(Control("RX_int_cap"), interval);
        remote::Click(Control("BT_capture"));
        // The counter is shown at "0000", then shows the first frame's number just
        // before its grab.
        HWND counter = remote::WaitForTopWindow("Contador");
        ASSERT_NE(counter, nullptr);
        HWND counterText = remote::Control(counter, "LB_contador");
        ASSERT_TRUE(remote::WaitUntil([&] { return CounterValue(counterText) >= 1; }, 30000));
        const DWORD started = ::GetTickCount();
        for (int step = 1; step <= 2; ++step) {
            wintest::PumpFor(1500);
            ::SendMessageA(window, standin::kStepMessage, 0, 0);
        }
        wintest::PumpFor(1500);
        // The button's notification itself: a click would first activate the program,
        // which takes Wine a while, and the recording lasts until the stop is seen.
        HWND capture = Control("BT_capture");
        ::PostMessageA(::GetParent(capture), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(capture), BN_CLICKED),
                       LPARAM(capture));
        const double recordedMs = double(::GetTickCount() - started);
        if (!WaitForSave(file)) {
            const auto box = remote::WaitForMessageBox(main, 100);
            FAIL() << "nothing saved" << (box ? ": " + box->text : std::string());
        }
        EXPECT_FALSE(remote::WaitForMessageBox(main, 300));

        const auto shown = wintest::ComposeGifFile(file);
        double playedMs = 0;
        std::vector<int> steps;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const auto it = std::find(drawn.begin(), drawn.end(), shown[i].pixels);
            ASSERT_NE(it, drawn.end()) << "shown frame " << i << " is none of the drawn pictures";
            steps.push_back(int(it - drawn.begin()));
            playedMs += 10.0 * shown[i].delay;
        }
        EXPECT_NEAR(playedMs, recordedMs, 0.02 * recordedMs) << shown.size() << " frames shown";
        EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
        EXPECT_EQ(std::set<int>(steps.begin(), steps.end()).size(), 3u);
        standIn.Close(window);
    }
}

// A new configuration made, saved and used as a user would, then found again after a restart.
TEST_F(EndToEnd, ASavedConfigurationCapturesWithItsValuesAndSurvivesARestart) {
    ASSERT_NE(main, nullptr);
    // In a run whose Windows user name lies outside the code page, the file lives in
    // that user's folder all the same.
    if (const auto user = EnvironmentText(L"LUMIGRAB_EXPECTED_USER")) {
        EXPECT_NE(settings.Path().find(L"\\" + *user + L"\\"), std::wstring::npos) << ui::Utf8(settings.Path());
    }
    const auto entry = *core::LcdGeometryFor(Model::TI89, core::EmulatorView::Normal1x, core::EmulatorSkin::None);
    wintest::ChildProcess standIn("LcdStandIn.exe", StandInArgs(entry, "card"));
    HWND window = standIn.WaitForWindow("Virtual TI - TI-89");
    ASSERT_NE(window, nullptr);
    Activate();

    // The new name is taken in when the box is left; the page keeps its values.
    HWND nameBox = ::FindWindowExA(Control("CB_config"), nullptr, "Edit", nullptr);
    ASSERT_TRUE(ClickInto(nameBox));
    wintest::TypeOver(nameBox, "e2e mono");
    HWND contrastBox = ::FindWindowExA(Control("SE_contrast"), nullptr, "Edit", nullptr);
    ASSERT_TRUE(ClickInto(contrastBox));
    EXPECT_EQ(remote::TextOf(Control("CB_config")), "E2E MONO");
    const int contrast = SpinValue("SE_contrast") == 120 ? 150 : 120;
    wintest::TypeOver(contrastBox, std::to_string(contrast));
    ASSERT_TRUE(ClickInto(::FindWindowExA(Control("SE_Noise"), nullptr, "Edit", nullptr)));
    EXPECT_TRUE(::IsWindowVisible(Control("LB_changed")));
    remote::SelectItem(Control("CB_palette"), 0);  // "BLACK/WHITE"
    remote::SelectItem(Control("CB_dith"), 0);     // "NEAREST"
    remote::SelectItem(Control("CB_border"), 1);   // "1 BORDER"
    remote::SelectItem(Control("CB_type"), 1);     // "STILL IMAGE"
    remote::Click(Control("BT_save"));
    auto box = remote::WaitForMessageBox(main);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, "Information");
    EXPECT_EQ(box->text, "Configuration E2E MONO saved.");
    remote::Answer(*box, IDOK);
    EXPECT_TRUE(ui::FileExists(settings.Path()));

    EXPECT_FALSE(::IsWindowVisible(Control("LB_changed")));
    ClickTab(1);
    ASSERT_TRUE(remote::WaitUntil([&] { return ActivePage() == 1; }, 5000)) << "the saved page is let go";
    EXPECT_FALSE(remote::WaitForMessageBox(main, 0));
    const std::string file = Target("mono.gif");
    remote::SetText(Control("ED_target"), file);
    remote::Click(Control("BT_capture"));
    if (!WaitForSave(file)) {
        box = remote::WaitForMessageBox(main, 100);
        FAIL() << "nothing saved" << (box ? ": " + box->text : std::string());
    }
    const auto shown = wintest::ComposeGifFile(PathOf(file));
    ASSERT_EQ(shown.size(), 1u);
    const gfx::Bitmap lcd = standin::RenderLcd(standin::Content::TestCard, entry.lcdWidth, entry.lcdHeight, 1, 0);
    EXPECT_TRUE(shown[0].pixels == Expected(lcd, entry, 1, gif::ReductionMethod::BlackWhite));
    standIn.Close(window);

    Restart();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(remote::TextOf(Control("CB_config")), "E2E MONO");
    EXPECT_EQ(::SendMessageA(Control("CB_palette"), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(::SendMessageA(Control("CB_border"), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(::SendMessageA(Control("CB_type"), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SpinValue("SE_contrast"), contrast);
    EXPECT_FALSE(::IsWindowVisible(Control("LB_changed")));
}

// A value changed and not saved keeps the user on the configuration page, whether the
// change is noticed as the page goes or before, and the hotkey does nothing meanwhile.
TEST_F(EndToEnd, AnUnsavedChangeHoldsThePageAndTheHotkey) {
    ASSERT_NE(main, nullptr);
    Activate();
    HWND noise = ::FindWindowExA(Control("SE_Noise"), nullptr, "Edit", nullptr);
    ASSERT_TRUE(ClickInto(noise));
    remote::SetText(noise, std::to_string(SpinValue("SE_Noise") == 10 ? 20 : 10));
    for (const char* when : {"noticed as the page goes", "noticed before"}) {
        SCOPED_TRACE(when);
        ClickTab(1);
        const auto box = remote::WaitForMessageBox(main);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->caption, "Atention");
        EXPECT_EQ(box->text, "Configuration not saved!");
        remote::Answer(*box, IDOK);
        EXPECT_EQ(ActivePage(), 0);
        EXPECT_TRUE(::IsWindowVisible(Control("LB_changed")));
    }

    ASSERT_TRUE(SwitchHotkey(true));
    const ATOM hotkey = ::GlobalFindAtomA("ZazodezEVHotkey");
    ASSERT_NE(hotkey, 0);
    PressHotkey(hotkey);
    // A capture would go to the other page and, with no emulator, say so.
    const auto box = remote::WaitForMessageBox(main, 1500);
    EXPECT_FALSE(box) << (box ? box->text : std::string());
    EXPECT_EQ(ActivePage(), 0);
    ASSERT_TRUE(SwitchHotkey(false));
}

// Names typed key by key into the real box: written under exactly that name, asked
// about before they are replaced, and nothing else left beside them.
TEST_F(EndToEnd, TypedNamesAreWrittenExactlyAndAskedAboutBeforeReplacing) {
    ASSERT_NE(main, nullptr);
    const wintest::Scratch folder(L"C:\\Le");
    const auto entry = *core::LcdGeometryFor(Model::TI89, core::EmulatorView::Normal1x, core::EmulatorSkin::None);
    wintest::ChildProcess standIn("LcdStandIn.exe", StandInArgs(entry, "card"));
    HWND window = standIn.WaitForWindow("Virtual TI - TI-89");
    ASSERT_NE(window, nullptr);
    Activate();
    Configure(1, 1, "");
    const gfx::Bitmap lcd = standin::RenderLcd(standin::Content::TestCard, entry.lcdWidth, entry.lcdHeight, 1, 0);
    const std::string names[] = {
        "Anne’s calc.gif",
        "€ 5 – Žižek.gif",
        "Œuvre™.gif",
        "Łódź.gif",
        "写真.gif",
        "表ソ.gif",
        std::string(244, 'n') + "Łódź.gif",  // 252 characters (255 bytes in UTF-8, as Linux takes them)
    };
    std::set<std::wstring> written;
    for (const std::string& name : names) {
        const std::string target = Inside(folder, name);
        SCOPED_TRACE(target);
        ASSERT_TRUE(remote::TypeText(Control("ED_target"), target));
        remote::Click(Control("BT_capture"));
        ASSERT_TRUE(WaitForSave(target)) << Problem();
        const auto shown = wintest::ComposeGifFile(PathOf(target));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].pixels == Expected(lcd, entry, 1));
        written.insert(ui::Wide(name));
        EXPECT_EQ(FilesIn(folder.Path()), written);

        const auto box = CaptureAsked(target);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->caption, "Confirmation");
        EXPECT_EQ(box->text, "Do you want to overwrite the file " + target + " ?");
        remote::Answer(*box, IDNO);
        EXPECT_TRUE(remote::WaitUntil([&] { return RunEnded(); }, 5000));
    }
    standIn.Close(window);
}

TEST_F(EndToEnd, AutomaticNamesOfATypedStemAreNumberedOneByOne) {
    ASSERT_NE(main, nullptr);
    const wintest::Scratch folder(L"C:\\La");
    const auto entry = *core::LcdGeometryFor(Model::TI89, core::EmulatorView::Normal1x, core::EmulatorSkin::None);
    wintest::ChildProcess standIn("LcdStandIn.exe", StandInArgs(entry, "card"));
    HWND window = standIn.WaitForWindow("Virtual TI - TI-89");
    ASSERT_NE(window, nullptr);
    Activate();
    Configure(1, 1, "");
    remote::SetChecked(Control("CB_autoname"), true);
    ASSERT_TRUE(remote::TypeText(Control("ED_target"), Inside(folder, "Œuvre™ – 写真.gif")));
    std::set<std::wstring> expected;
    for (const char* number : {"0001", "0002", "0003"}) {
        SCOPED_TRACE(number);
        const std::string name = "Œuvre™ – 写真" + std::string(number) + ".gif";
        Activate();  // as the click on the button does
        remote::Click(Control("BT_capture"));
        ASSERT_TRUE(WaitForSave(Inside(folder, name))) << Problem();
        expected.insert(ui::Wide(name));
    }
    EXPECT_FALSE(remote::WaitForMessageBox(main, 0));
    EXPECT_EQ(FilesIn(folder.Path()), expected);
    remote::SetChecked(Control("CB_autoname"), false);
    standIn.Close(window);
}

// A read-only target, and a disk that fills while the file is written (on the test's
// tiny disk, where one is mounted): both ways of saving say which file and why, and
// the earlier file stays byte for byte with nothing left beside it.
TEST_F(EndToEnd, SavesThatMustFailSayWhyAndKeepTheEarlierFile) {
    ASSERT_NE(main, nullptr);
    const auto entry = *core::LcdGeometryFor(Model::TI89, core::EmulatorView::Normal1x, core::EmulatorSkin::None);
    wintest::ChildProcess standIn("LcdStandIn.exe", StandInArgs(entry, "card"));
    HWND window = standIn.WaitForWindow("Virtual TI - TI-89");
    ASSERT_NE(window, nullptr);
    Activate();
    Configure(1, 1, "");
    const std::string earlier = "the earlier recording";

    struct Case {
        std::string what, folder;
        bool readOnly;
        std::wstring reason;
    };
    std::vector<Case> cases = {{"read-only", "C:\\Lr", true, L"The file is read-only."}};
    const auto disk = EnvironmentText(L"LUMIGRAB_SMALL_DISK");
    ULARGE_INTEGER free{}, total{};
    if (disk && ::GetDiskFreeSpaceExW(disk->c_str(), &free, &total, nullptr) && total.QuadPart <= (1u << 20))
        cases.push_back({"disk full", ui::Utf8(*disk) + "\\e2e 写真", false, ui::SystemMessage(ERROR_DISK_FULL)});
    else
        std::printf("no small disk mounted: the full-disk case is left out\n");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wintest::Scratch folder(PathOf(c.folder));
        const std::string target = Inside(folder, "Anne’s 写真.gif");
        std::ofstream(PathOf(target), std::ios::binary) << earlier;
        if (c.readOnly) ::SetFileAttributesW(PathOf(target).c_str(), FILE_ATTRIBUTE_READONLY);
        if (c.what == "disk full") {
            ::GetDiskFreeSpaceExW(folder.Path().c_str(), &free, &total, nullptr);
            std::ofstream(folder.Path() / L"filler", std::ios::binary) << std::string(std::size_t(free.QuadPart), 'f');
        }
        const auto before = FilesIn(folder.Path());
        const std::string failure = "Cannot create file " + target + "\r\n" + ui::Utf8(c.reason);

        const auto question = CaptureAsked(target);
        ASSERT_TRUE(question);
        EXPECT_EQ(question->caption, "Confirmation");
        remote::Answer(*question, IDYES);
        auto box = remote::WaitForMessageBox(main, 15000);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->caption, "Lumigrab");
        EXPECT_EQ(box->text, failure);
        remote::Answer(*box, IDOK);
        EXPECT_TRUE(remote::WaitUntil([&] { return RunEnded(); }, 5000));

        ::PostMessageW(Control("ImageGIF"), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        box = remote::WaitForMessageBox(main, 15000);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, failure);
        remote::Answer(*box, IDOK);

        EXPECT_EQ(wintest::ReadWholeFile(PathOf(target)), earlier);
        EXPECT_EQ(FilesIn(folder.Path()), before);
    }
    standIn.Close(window);
}

}  // namespace
