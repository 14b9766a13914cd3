// The capture workflow in-process with fake platform services: the trigger's
// checks and order, beeps, messages, the frame loop's ends, saving and the
// colour sampling. Written files are checked with giflib.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/CaptureWorkflow.h"
#include "app/Services.h"
#include "app/U_Contador.h"
#include "app/U_Principal.h"
#include "app/U_about.h"
#include "core/IniFile.h"
#include "core/MemorySettingsStore.h"
#include "tests/windows/GifCheck.h"
#include "tests/windows/ProgramForms.h"
#include "tests/windows/TestDoubles.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/FileSystem.h"
#include "ui/Unicode.h"

namespace {

using Model = core::CalculatorModel;
namespace fs = std::filesystem;

using wintest::FakeWindowsList;

// Time moves only while the program waits: one millisecond per idle round.
class FakeClock : public app::Clock {
public:
    // Waits in these tests cost no real time: the value moves when FakePump::Idle adds 1 or when a
    // test adds to now itself. It starts on a whole second (1,000,000 ms), and a grab takes 0 ms
    // unless a case advances the clock inside onGrab.
    std::int64_t NowMs() override { return now; }
    std::int64_t now = 1'000'000;
};

// Handles the real messages, and lets a test act at a chosen round of a wait.
class FakePump : public app::MessagePump {
public:
    // Both references must outlive the pump. In the fixture the application belongs to a base
    // class and the clock is declared before the pump, so both exist when this runs.
    FakePump(ui::Application& app, FakeClock& clock) : app_(app), clock_(clock) {}
    // The order inside a round matters. The counters go up first, so onRound can test for the
    // round it is in; onRound acts next, so a click or close it makes is followed by real message
    // handling in the same round. Idle comes in a separate call, so at round n of a wait only n -
    // 1 milliseconds have gone by.
    void ProcessMessages() override {
        ++rounds;
        ++roundsSinceGrab;
        if (onRound) onRound();
        app_.ProcessMessages();
    }
    void Idle() override { clock_.now += 1; }
    // May call back into the form while the form's own capture is still on the stack, which is how
    // the tests press Stop in the middle of a run. A test whose callback captures locals has to
    // clear it before they go out of scope.
    std::function<void()> onRound;
    int rounds = 0;
    // Set back to 0 by FakeGrabber at each grab, so a test can name a moment as "round 13 after
    // grab 2" without knowing how many rounds went before.
    int roundsSinceGrab = 0;

private:
    ui::Application& app_;
    FakeClock& clock_;
};

// Grabs made-up LCD pictures: frame k shows a dark block at column 8k.
class FakeGrabber : public app::LcdGrabber {
public:
    explicit FakeGrabber(FakePump& pump) : pump_(pump) {}
    // A call is counted before anything can go wrong, so calls includes grabs that throw or fail,
    // while grabbed holds just the pictures handed out. onGrab runs ahead of both failure checks
    // and sees the form as it is at the moment of the grab. Tests that set calls back to 0 also
    // start the pictures again from Picture(1).
    bool ScreenShotActiveWindow(gfx::Bitmap& bitmap, const app::GrabSettings& settings) override {
        ++calls;
        pump_.roundsSinceGrab = 0;
        lastSettings = settings;
        if (onGrab) onGrab(calls);
        if (throwAt == calls) throw std::runtime_error("grab broke");
        if (failAt != 0 && calls >= failAt) return false;
        bitmap = Picture(calls);
        grabbed.push_back(bitmap);
        return true;
    }
    // Each picture differs from the one before, so a lost, repeated or swapped frame shows up in
    // the pixels. For k = 1 the dark block covers columns 8 to 15 and rows 20 to 39; for k = 12 it
    // starts at column 96 and wraps round to columns 0 to 5, which keeps SetPixelColor within the
    // 98 columns.
    static gfx::Bitmap Picture(int k) {
        gfx::Bitmap b(98, 66);
        b.Fill(gfx::MakeColor(180, 180, 180));
        for (int y = 20; y < 40; ++y)
            for (int x = 0; x < 8; ++x) b.SetPixelColor((8 * k + x) % 98, y, gfx::MakeColor(30, 30, 30));
        return b;
    }
    int calls = 0;
    // Sticky, unlike throwAt: every grab from this number on fails, and 0 means none does. throwAt
    // hits one call only, and its 0 never matches because calls is at least 1 when it is compared.
    int failAt = 0;
    int throwAt = 0;
    app::GrabSettings lastSettings;
    std::vector<gfx::Bitmap> grabbed;
    std::function<void(int call)> onGrab;

private:
    FakePump& pump_;
};

// Two made-up handle values that differ from each other. FakeDesktop compares and records them and
// never passes them to Windows, so no emulator has to run.
HWND FakeEmulator() { return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4242)); }
HWND FakeOtherWindow() { return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4343)); }

class FakeDesktop : public app::Desktop {
public:
    void BringToFront(HWND window) override { fronted.push_back(window); }
    int PrimaryScreenWidth() override { return 1280; }
    // Answers true for the one fake emulator handle only. Clearing emulatorExists therefore turns
    // the handle the form has stored into a stale one, without touching the list of windows that a
    // search goes through.
    bool WindowExists(HWND window) override { return window == FakeEmulator() && emulatorExists; }
    HWND FrontWindow() override { return emulatorInFront ? FakeEmulator() : FakeOtherWindow(); }
    std::vector<HWND> fronted;
    bool emulatorExists = true;
    bool emulatorInFront = true;
};

class FakeBeeper : public app::Beeper {
public:
    // The length is checked here for every tone in every test, so the tests themselves compare
    // nothing but the sequence of frequencies.
    void Beep(int frequency, int durationMs) override {
        tones.push_back(frequency);
        EXPECT_EQ(durationMs, 100);
    }
    std::vector<int> tones;
};

// Real files, plus names a test says exist and a failure a test chooses.
class FakeFiles : public app::Files {
public:
    // A name in present counts as existing although nothing is on the disk, which brings up the
    // overwrite question without a file. Real files count too, so a capture saved earlier in a
    // test is seen by the next one.
    bool Exists(const std::wstring& name) override { return present.count(name) > 0 || ui::FileExists(name); }
    // A chosen failure is thrown before the disk is touched; otherwise the real replacing write
    // runs. Tests of a failed write thus see the error without any trace of a partial file from
    // the fake.
    void Replace(const std::wstring& name, std::string_view bytes) override {
        if (failWith) throw ui::CannotCreateFile(name, failWith);
        ui::WriteReplacing(name, bytes);
    }
    std::set<std::wstring> present;
    DWORD failWith = 0;
};

struct Message {
    ui::MessageKind kind;
    std::string caption, text;
};

// Runs the real forms against the fakes below. The constructor leaves everything ready for a still
// image saved to calc.gif in a folder of the test's own, with the emulator already found, so a
// test changes just what it is about and then clicks Capture.
class CaptureWorkflow : public ::testing::Test, protected wintest::ProgramForms {
protected:
    CaptureWorkflow() : ProgramForms("LumigrabCaptureTest") {
        principal.SetServices(services);
        // With the hook in place a message is recorded and answered at once, so no modal box can
        // hold up the test. answerYes is read at the time of each message, which lets a test
        // change its mind between two clicks.
        ui::SetMessageHook([this](ui::MessageKind kind, const std::string& caption, const std::string& text) {
            messages.push_back({kind, caption, text});
            return answerYes;
        });
        // The list has to be filled before the search, since ProcuraVTI takes the emulator's
        // window and the calculator model from it. SetServices comes earlier still, so the forms
        // never work without services.
        windows.entries = {{"Virtual TI - TI-83", FakeEmulator()}};
        principal.ProcuraVTI();
        // These choices decide the pictures the tests expect: palette 1 is compared with
        // GrayShades and dithering 0 with NearestColor. Type 1 is the still image; Animation()
        // switches to 0, and the real-time cases use 2.
        principal.CB_border.SetItemIndex(1);
        principal.CB_palette.SetItemIndex(1);
        principal.CB_dith.SetItemIndex(0);
        principal.CB_type.SetItemIndex(1);
        // The built-in configuration loaded at start adjusts tones; these cases
        // check the frames themselves.
        for (ui::SpinEdit* amount : {&principal.SE_contrast, &principal.SE_Lightness, &principal.SE_Darkness})
            amount->SetValue(0);
        // A capture interval of 10 ms makes each wait around a grab 10 idle rounds, which the
        // round numbers in the stop tests build on. The GIF interval of 100 ms is written to the
        // file as a delay of 10 hundredths.
        principal.RX_int_cap.SetValue(10);
        principal.RX_int_gif.SetValue(100);
        // The process number in the name keeps test processes that run at the same time out of
        // each other's files. Whatever an earlier process with the same number left is removed
        // before the folder is made.
        folder = fs::temp_directory_path() / ("lumigrab-capture-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        principal.ED_target.SetText(Target("calc.gif"));
        principal.Show();
    }
    ~CaptureWorkflow() override {
        // The forms hold the services below, which go before the base's members.
        app.DestroyForms();
        // The hook refers to this fixture, so it must not outlive it.
        ui::SetMessageHook({});
        // Removal reports into an error code because an exception must not leave a destructor; a
        // folder that cannot be removed does not fail the test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::string Target(const std::string& name) const { return (folder / name).string(); }
    void Animation(int frameLimit) {
        principal.CB_type.SetItemIndex(0);
        principal.FrameLimit = frameLimit;
    }
    // Delays in hundredths of the frames in the written file.
    std::vector<int> DelaysOf(const std::string& path) {
        std::vector<int> delays;
        for (const auto& shown : wintest::ComposeGifFile(path)) delays.push_back(shown.delay);
        return delays;
    }

    // Declaration order is construction order here: the pump takes the clock, the grabber takes
    // the pump, and services takes them all. Moving services up, or the clock below the pump,
    // would bind references to members that are not built yet.
    FakeClock clock;
    FakePump pump{app, clock};
    FakeGrabber grabber{pump};
    FakeDesktop desktop;
    FakeBeeper beeper;
    FakeFiles files;
    app::Services services{grabber, desktop, beeper, clock, pump, files};
    std::vector<Message> messages;
    bool answerYes = true;
    fs::path folder;
};

constexpr int H = 4000, L = 1000;

TEST_F(CaptureWorkflow, StillImageIsGrabbedShownAndSavedWithHighThenLowBeep) {
    principal.BT_capture.Click();
    ASSERT_EQ(grabber.calls, 1);
    EXPECT_EQ(beeper.tones, (std::vector<int>{H, L}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(desktop.fronted, (std::vector<HWND>{FakeEmulator()}));
    // On the fake clock one round is one millisecond, so at least 750 ms pass. The bound is a
    // lower one, as the total may include rounds from other waits.
    EXPECT_GE(pump.rounds, 750);  // the wait before the grab
    EXPECT_EQ(grabber.lastSettings.model, Model::TI83);
    EXPECT_EQ(grabber.lastSettings.borderMode, 1);
    // The preview of a 98 x 66 grab sits centred in the 360 x 138 area.
    EXPECT_EQ(principal.IM_original.Left(), 131);
    // Half of what the picture leaves free: (360 - 98) / 2 = 131 from the left and (138 - 66) / 2
    // = 36 from the top.
    EXPECT_EQ(principal.IM_original.Top(), 36);
    EXPECT_EQ(principal.ImageGIF.Left(), 131);
    // The tag tells whether there is a grabbed picture: 1 before the first grab, as the refusal
    // test checks, and 0 from then on.
    EXPECT_EQ(principal.IM_original.Tag(), 0);
    EXPECT_FALSE(principal.ImageGIF.Empty());
    EXPECT_TRUE(principal.BT_capture.Enabled());
    EXPECT_EQ(principal.BT_capture.Text(), "Capture");

    const auto shown = wintest::ComposeGifFile(Target("calc.gif"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].pixels, wintest::ReducedPixels(FakeGrabber::Picture(1), gif::ReductionMethod::GrayShades,
                                                      gif::DitherKind::NearestColor, 8));
    EXPECT_TRUE(errors.empty());
}

TEST_F(CaptureWorkflow, TriggerRefusesBeforeTouchingAnything) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> texts;
    };
    // Each case blocks the trigger at another check. An empty list of texts means that the click
    // is ignored silently, as it is while a colour is being picked.
    const Case cases[] = {
        {"picking a colour", [&] { principal.Capture().SetState({.pick = app::ColorPick::Inner}); }, {}},
        {"no model", [&] { windows.entries.clear(); principal.ProcuraVTI(); }, {"VTI not found!"}},
        {"overwrite declined",
         [&] {
             files.present.insert(ui::Wide(Target("calc.gif")));
             answerYes = false;
         },
         {"Do you want to overwrite the file " + Target("calc.gif") + " ?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Cleared after arranging, because the search made there for the "no model" case may raise
        // a message itself. What is left to compare comes from the click alone.
        messages.clear();
        principal.BT_capture.Click();
        EXPECT_EQ(grabber.calls, 0);
        EXPECT_TRUE(beeper.tones.empty());
        std::vector<std::string> texts;
        for (const auto& m : messages) texts.push_back(m.text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(principal.IM_original.Tag(), 1);  // still nothing grabbed
        EXPECT_TRUE(principal.BT_capture.Enabled());
        // Undoes what any of the cases arranged, so that the next one meets its own obstacle and
        // not the previous one's.
        principal.Capture().SetState({});
        windows.entries = {{"Virtual TI - TI-83", FakeEmulator()}};
        principal.ProcuraVTI();
        files.present.clear();
        answerYes = true;
    }
    // The overwrite case runs last and its messages are not cleared afterwards, so the question is
    // still there for its caption to be checked.
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Confirmation");
}

TEST_F(CaptureWorkflow, ExistingTargetIsReplacedAfterYesAndNotAskedAboutWithAutomaticNames) {
    // Only the fake says that the file exists; the disk has none yet. The file found after the
    // click was therefore written by this capture.
    files.present.insert(ui::Wide(Target("calc.gif")));
    principal.BT_capture.Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Confirmation");
    EXPECT_TRUE(fs::exists(Target("calc.gif")));

    messages.clear();
    // calc.gif is now on the disk and still in present, yet no question comes, because the name
    // written is a numbered one made from the stem. The second click must move on to 0002 and not
    // overwrite 0001.
    principal.CB_autoname.SetChecked(true);
    principal.BT_capture.Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(fs::exists(Target("calc0001.gif")));
    principal.BT_capture.Click();
    EXPECT_TRUE(fs::exists(Target("calc0002.gif")));
}

TEST_F(CaptureWorkflow, AnimationEndsAtTheFrameLimitWithTwoHighBeepsAndCountsOnTheCounter) {
    Animation(3);
    std::vector<std::string> counterTexts;
    bool counterShown = true;
    // Looks at the forms from inside the run, at each grab. The counter already shows the number
    // of the frame about to be taken, so the first grab sees "0001" and not "0000".
    grabber.onGrab = [&](int) {
        counterTexts.push_back(counter.LB_contador.Text());
        counterShown = counterShown && counter.Visible();
        EXPECT_EQ(principal.BT_capture.Text(), "Stop Capture");
    };
    principal.BT_capture.Click();
    EXPECT_EQ(grabber.calls, 3);
    EXPECT_EQ(counterTexts, (std::vector<std::string>{"0001", "0002", "0003"}));
    EXPECT_TRUE(counterShown);
    EXPECT_FALSE(counter.Visible());
    // The counter is 37 pixels wide and sits flush with the right edge of the 1280-pixel screen,
    // so its left edge is at 1243.
    EXPECT_EQ(counter.Left(), 1280 - 37);
    EXPECT_EQ(counter.Top(), 0);
    // The first high tone belongs to the start, as a run whose first grab fails gives that one
    // alone. The next two mark the end of the frame loop, and the low one closes the run as it
    // does for a still image.
    EXPECT_EQ(beeper.tones, (std::vector<int>{H, H, H, L}));
    EXPECT_EQ(principal.BT_capture.Text(), "Capture");
    EXPECT_EQ(principal.BT_capture.Tag(), 0);

    // The composed frames show the grabbed sequence, reduced; each lasts the GIF interval.
    const auto shown = wintest::ComposeGifFile(Target("calc.gif"));
    ASSERT_EQ(shown.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(shown[std::size_t(k)].pixels,
                  wintest::ReducedPixels(FakeGrabber::Picture(k + 1), gif::ReductionMethod::GrayShades,
                                         gif::DitherKind::NearestColor, 8))
            << "frame " << k;
        EXPECT_EQ(shown[std::size_t(k)].delay, 10);
    }
    const std::string bytes = wintest::ReadWholeFile(Target("calc.gif"));
    // The length of 16 is given because the pattern contains zero bytes: 11 characters of the
    // name, the sub-block size 3, the identifier 1, two bytes of loop count, and the literal's own
    // terminating zero, which matches the block terminator. A loop count of 0 means without end.
    EXPECT_NE(bytes.find("NETSCAPE2.0\x03\x01\x00\x00", 0, 16), std::string::npos) << "loops for ever";
}

TEST_F(CaptureWorkflow, AListWithNoChoiceKeepsWhatTheLastRunChose) {
    principal.CB_palette.SetItemIndex(0);  // black and white
    principal.CB_dith.SetItemIndex(2);     // Burkes
    principal.BT_capture.Click();
    // A configuration with values outside the lists leaves them with no choice.
    principal.CB_palette.SetItemIndex(-1);
    // An index of -1 leaves the box with no selection. The second capture must then reduce its
    // picture as the first did, in black and white with Burkes diffusion; falling back to the
    // fixture's grey shades would change the pixels.
    principal.CB_dith.SetItemIndex(-1);
    principal.BT_capture.Click();
    ASSERT_EQ(grabber.calls, 2);
    const auto shown = wintest::ComposeGifFile(Target("calc.gif"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].pixels, wintest::ReducedPixels(FakeGrabber::Picture(2), gif::ReductionMethod::BlackWhite,
                                                      gif::DitherKind::BurkesDiffusion, 8));
}

// Shown anywhere else first, even for a moment, it would flash at the centre of the screen.
TEST_F(CaptureWorkflow, CounterIsSizedPlacedAndResetBeforeItShows) {
    Animation(3);
    std::vector<ui::Bounds> shownAt;
    std::vector<std::string> shownText;
    // Runs at the moment the counter is shown, so it catches a size, position or text that would
    // only be put right afterwards. Checks made after the run could not see that.
    counter.onShow = [&] {
        shownAt.push_back(counter.GetBounds());
        shownText.push_back(counter.LB_contador.Text());
    };
    for (int run = 0; run < 2; ++run) principal.BT_capture.Click();  // the second finds "0003" left over
    counter.onShow = nullptr;
    // Two identical entries, one for each run: left 1243, top 0, 37 wide and 17 high. Exactly two
    // also means that the counter is shown once per run.
    EXPECT_EQ(shownAt, (std::vector<ui::Bounds>(2, ui::Bounds{1280 - 37, 0, 37, 17})));
    EXPECT_EQ(shownText, (std::vector<std::string>{"0000", "0000"}));
}

TEST_F(CaptureWorkflow, GifIntervalSetsTheFrameDelayRoundedHalfToEven) {
    Animation(2);
    // 105 ms is 10.5 hundredths and goes down to the even 10, while 115 ms is 11.5 and goes up to
    // the even 12. Rounding halves up would give 11 for the first, and cutting off would give 11
    // for the second.
    for (auto [interval, hundredths] : {std::pair{100, 10}, {105, 10}, {115, 12}}) {
        principal.RX_int_gif.SetValue(interval);
        principal.BT_capture.Click();
        EXPECT_EQ(DelaysOf(Target("calc.gif")), (std::vector<int>{hundredths, hundredths})) << interval;
    }
}

// Real time on the fake clock (a millisecond per idle round; grabs take no time
// unless a case makes one take longer): grabs keep to the schedule from the first,
// and each frame lasts from its grab to the next, whatever the GIF interval says.
TEST_F(CaptureWorkflow, RealTimeFramesLastFromTheirGrabToTheNext) {
    struct Case {
        const char* what;
        int interval;
        int slowGrab;  // this grab takes 150 ms (0: none)
        int stopRound;  // the stop comes at this round of the wait after the second grab (0: no stop)
        int limit;
        std::vector<int> delays;
    };
    // In the overrun case the grabs come at 0, 100, 250 and 350 ms. The gaps give delays of 10, 15
    // and 10; the last frame has no next grab, so it gets the mean period, 350 / 3 = 116.7 ms,
    // which rounds to 12. In the stop case round 30 comes after 29 idle steps, and 29 ms rounds to
    // 3 hundredths.
    const Case cases[] = {
        {"on time, ended by the limit after one mean period", 100, 0, 0, 3, {10, 10, 10}},
        {"an interval below 20 ms", 10, 0, 0, 3, {2, 2, 2}},
        // The second frame's work overran: the third grab came at once, 150 ms after
        // the second, and the schedule went on from it. The mean period is 350 / 3.
        {"an overrun", 100, 2, 0, 4, {10, 15, 10, 12}},
        // Stopped 29 ms after the second grab: that frame lasts until then.
        {"a stop", 100, 0, 30, 100, {10, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Animation(c.limit);
        principal.CB_type.SetItemIndex(2);
        principal.RX_int_cap.SetValue(c.interval);
        // Set far from the real gaps on purpose: if the GIF interval were used, each delay would
        // be 100 hundredths and the comparison would fail.
        principal.RX_int_gif.SetValue(1000);
        // Without this the file of the previous case would bring up the overwrite question, and
        // the check for no messages would fail.
        fs::remove(Target("calc.gif"));
        beeper.tones.clear();
        grabber.calls = 0;
        std::vector<std::int64_t> grabTimes;
        grabber.onGrab = [&](int call) {
            // The time is noted before the slow grab moves the clock on, so the differences below
            // run from the start of one grab to the start of the next.
            grabTimes.push_back(clock.now);
            if (call == c.slowGrab) clock.now += 150;
        };
        pump.onRound = [&] {
            // This click arrives while the outer Click is still running the animation, so the form
            // takes it as Stop and not as a new capture.
            if (c.stopRound && grabber.calls == 2 && pump.roundsSinceGrab == c.stopRound) principal.BT_capture.Click();
        };
        principal.BT_capture.Click();
        pump.onRound = nullptr;
        grabber.onGrab = nullptr;
        EXPECT_EQ(DelaysOf(Target("calc.gif")), c.delays);
        EXPECT_EQ(beeper.tones, (std::vector<int>{H, H, H, L}));
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(principal.BT_capture.Text(), "Capture");
        // Gaps follow the capture interval but never go below 20 ms, so an interval of 10 is
        // expected to give 20. Just the gap from the second grab to the third is longer, 150 ms,
        // when the second one was slow.
        for (std::size_t k = 1; k < grabTimes.size(); ++k)
            EXPECT_EQ(grabTimes[k] - grabTimes[k - 1], k == 2 && c.slowGrab ? 150 : std::max(c.interval, 20)) << k;
    }
}

TEST_F(CaptureWorkflow, FrameLimitOfZeroStillRecordsOneFrame) {
    Animation(0);
    principal.BT_capture.Click();
    // The limit is thus compared after a frame has been taken and not before, and a saved
    // animation has at least one frame.
    EXPECT_EQ(grabber.calls, 1);
    EXPECT_EQ(DelaysOf(Target("calc.gif")).size(), 1u);
}

// A stop during the wait after a frame's effects ends the run once that frame is
// added; a stop during the wait before a grab still lets that grab happen.
TEST_F(CaptureWorkflow, StopDuringEitherWaitKeepsTheFramesSoFar) {
    struct Case {
        const char* wait;
        int afterGrab;
        int round;  // round of the waits after that grab: 1..10 the first, 11..20 the second
        int frames;
    };
    // The capture interval of 10 ms makes both waits 10 rounds long. Round 3 after grab 2 lies in
    // the first wait, so the run ends with 2 frames; round 13 lies in the second, so grab 3 still
    // happens and 3 frames are saved.
    const Case cases[] = {{"after the effects", 2, 3, 2}, {"before the next grab", 2, 13, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        Animation(100);
        fs::remove(Target("calc.gif"));
        grabber.calls = 0;
        beeper.tones.clear();
        pump.onRound = [&] {
            if (grabber.calls == c.afterGrab && pump.roundsSinceGrab == c.round) principal.BT_capture.Click();
        };
        principal.BT_capture.Click();
        pump.onRound = nullptr;
        EXPECT_EQ(grabber.calls, c.frames);
        EXPECT_EQ(DelaysOf(Target("calc.gif")).size(), std::size_t(c.frames));
        EXPECT_EQ(beeper.tones, (std::vector<int>{H, H, H, L}));
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(principal.BT_capture.Text(), "Capture");
    }
}

TEST_F(CaptureWorkflow, ClosingTheWindowDuringAnAnimationStopsItAndStillSaves) {
    Animation(100);
    pump.onRound = [&] {
        // The form closes while its own click handler is still in the frame loop. It has to stay
        // usable until the loop has ended and the file is written; only then may the program
        // finish.
        if (grabber.calls == 2 && pump.roundsSinceGrab == 3) principal.Close();
    };
    principal.BT_capture.Click();
    pump.onRound = nullptr;
    EXPECT_EQ(grabber.calls, 2);
    EXPECT_EQ(DelaysOf(Target("calc.gif")).size(), 2u);
    // Handles what the close left in the queue, after which the application must count as
    // terminated.
    app.ProcessMessages();
    EXPECT_TRUE(app.Terminated());
}

// Nothing recorded yet: the warning about the emulator's view, nothing saved.
TEST_F(CaptureWorkflow, AStillOrAFirstGrabThatFailsSavesNothingAndWarnsAboutTheView) {
    for (const bool animation : {false, true}) {
        SCOPED_TRACE(animation ? "animation" : "still image");
        if (animation) Animation(100);
        messages.clear();
        beeper.tones.clear();
        grabber.calls = 0;
        // Calls start again from 0, so with 1 the first grab of this run fails. Nothing is
        // recorded at that point, which is why a single high beep is expected, without the tones
        // of an ending.
        grabber.failAt = 1;
        principal.BT_capture.Click();
        EXPECT_EQ(grabber.calls, 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Atention");
        EXPECT_EQ(messages[0].text,
                  "The calculator in Virtual TI was resized or the Skin is not original!\r"
                  "Please, use only the \"Normal (1x)\" or \"Large (2x)\" view and the \"Default\" or \"None\" Skin.");
        EXPECT_EQ(beeper.tones, (std::vector<int>{H}));
        EXPECT_FALSE(fs::exists(Target("calc.gif")));
        EXPECT_TRUE(principal.ImageGIF.Empty());
        EXPECT_FALSE(counter.Visible());
        EXPECT_EQ(principal.BT_capture.Text(), "Capture");
    }
}

// A grab that fails a few frames into a recording ends it as a stop would: the frames
// so far are saved, with the beeps of a normal end, and then one message says why.
TEST_F(CaptureWorkflow, AGrabThatFailsWhileRecordingKeepsTheFramesAndSaysWhy) {
    const std::string saved = "\rWhat was recorded until then was saved in " + Target("calc.gif") + ".";
    struct Case {
        const char* what;
        bool exists, inFront;
        std::string target;
        std::string text;  // empty: no message
    };
    // In the first case the emulator is neither there nor in front, and the closed window is the
    // reason given, so that check must win over the one for the front window. Only when the window
    // exists and is in front is the size of the view blamed.
    const Case cases[] = {
        {"window closed", false, false, Target("calc.gif"),
         "The recording ended because the Virtual TI window was closed." + saved},
        {"another window in front", true, false, Target("calc.gif"),
         "The recording ended because another window came in front of Virtual TI." + saved},
        {"a view of unknown size", true, true, Target("calc.gif"),
         "The calculator in Virtual TI was resized or the Skin is not original!\r"
         "Please, use only the \"Normal (1x)\" or \"Large (2x)\" view and the \"Default\" or \"None\" Skin." + saved},
        {"no target", false, false, "",
         "The recording ended because the Virtual TI window was closed.\r"
         "What was recorded until then is shown, but was not saved."},
    };
    std::string captionDuringMessage;
    // Replaces the fixture's hook to note the button's caption at the moment of the message as
    // well. By then it must read "Capture" again, since the user may answer much later.
    ui::SetMessageHook([&](ui::MessageKind kind, const std::string& caption, const std::string& text) {
        messages.push_back({kind, caption, text});
        captionDuringMessage = principal.BT_capture.Text();
        return true;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Animation(100);
        fs::remove(Target("calc.gif"));
        principal.ED_target.SetText(c.target);
        messages.clear();
        beeper.tones.clear();
        grabber.calls = 0;
        // Emptied so that grabbed[k] is the picture behind frame k of this case; entries of the
        // previous case would shift the comparison.
        grabber.grabbed.clear();
        // Grabs 1 to 3 succeed and the fourth fails, so three frames are expected in the file
        // while calls reaches 4.
        grabber.failAt = 4;
        desktop.emulatorExists = c.exists;
        desktop.emulatorInFront = c.inFront;
        principal.BT_capture.Click();
        EXPECT_EQ(grabber.calls, 4);
        EXPECT_EQ(beeper.tones, (std::vector<int>{H, H, H, L}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
        EXPECT_EQ(messages[0].caption, "Atention");
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(captionDuringMessage, "Capture") << "the recording is over once the message shows";
        EXPECT_FALSE(principal.ImageGIF.Empty());
        EXPECT_FALSE(counter.Visible());
        EXPECT_EQ(principal.BT_capture.Text(), "Capture");
        if (c.target.empty()) {
            // With no target there is no file to compose. The notice that the image is unsaved
            // takes its place, and the animation stays in the preview.
            EXPECT_TRUE(principal.PA_im_saved.Visible());
            continue;
        }
        const auto shown = wintest::ComposeGifFile(Target("calc.gif"));
        ASSERT_EQ(shown.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(shown[k].pixels, wintest::ReducedPixels(grabber.grabbed[k], gif::ReductionMethod::GrayShades,
                                                              gif::DitherKind::NearestColor, 8))
                << "frame " << k;
            EXPECT_EQ(shown[k].delay, 10);
        }
    }
}

// The stop click came first (it brings this program to the front, so the grab fails):
// the frames are kept and saved without a message.
TEST_F(CaptureWorkflow, AGrabThatFailsAfterTheStopClickIsTheStop) {
    Animation(100);
    // Without the stop this failure would be reported as another window coming in front. The click
    // at round 13 falls into the wait before grab 3, so that grab is still tried and fails, and
    // the stop already asked for must keep the message away.
    desktop.emulatorInFront = false;
    grabber.failAt = 3;
    pump.onRound = [&] {
        if (grabber.calls == 2 && pump.roundsSinceGrab == 13) principal.BT_capture.Click();
    };
    principal.BT_capture.Click();
    EXPECT_EQ(grabber.calls, 3);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(beeper.tones, (std::vector<int>{H, H, H, L}));
    EXPECT_EQ(DelaysOf(Target("calc.gif")).size(), 2u);
    EXPECT_FALSE(principal.ImageGIF.Empty());
}

TEST_F(CaptureWorkflow, AnErrorInTheRunBeepsFiveTimesAndResetsTheButton) {
    Animation(100);
    // An exception is treated differently from a failed grab: although one frame was recorded,
    // nothing is saved. After the high start tone come five more, from low to low, and the form
    // has to be ready for another capture.
    grabber.throwAt = 2;
    principal.BT_capture.Click();
    EXPECT_EQ(beeper.tones, (std::vector<int>{H, L, H, L, H, L}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Information");
    EXPECT_EQ(messages[0].text, "Please, don't move the program when capture a image.");
    EXPECT_FALSE(counter.Visible());
    EXPECT_TRUE(principal.BT_capture.Enabled());
    EXPECT_EQ(principal.BT_capture.Tag(), 0);
    EXPECT_EQ(principal.BT_capture.Text(), "Capture");
    EXPECT_FALSE(fs::exists(Target("calc.gif")));
}

TEST_F(CaptureWorkflow, NoEmulatorWindowIsRefusedByTheRun) {
    principal.ED_target.SetText("");
    // With the window found the run grabs; it does not look at the target.
    EXPECT_TRUE(principal.CapturaImagens());
    EXPECT_EQ(grabber.calls, 1);
    EXPECT_TRUE(messages.empty());
    // An entry with the right title but a null handle: the search can read the title, yet there is
    // no window to grab. CapturaImagens is called directly, past the trigger's checks, so the
    // refusal must come from the run itself.
    windows.entries = {{"Virtual TI - TI-83", nullptr}};
    principal.ProcuraVTI();
    messages.clear();
    EXPECT_FALSE(principal.CapturaImagens());
    EXPECT_EQ(grabber.calls, 1);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, "Virtual TI not found!");
}

TEST_F(CaptureWorkflow, AnEmulatorClosedOrRestartedMeanwhileIsSearchedAgainAtTheCapture) {
    principal.ED_target.SetText("");
    // The handle found by the fixture is now stale, so the click has to search again before it
    // does anything else.
    desktop.emulatorExists = false;

    // Closed: no emulator left to find.
    windows.entries = {{"Notepad", FakeOtherWindow()}};
    principal.BT_captureClick();
    EXPECT_EQ(grabber.calls, 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, "VTI not found!");
    EXPECT_EQ(principal.EmulatorWindow(), nullptr);

    // Restarted: found again under its new window.
    windows.entries = {{"Virtual TI - TI-83", FakeEmulator()}};
    desktop.emulatorExists = true;
    // Finds the first window once more and then makes it stale again, so that the next click
    // starts with a stored handle that no longer exists, as after a restart.
    principal.ProcuraVTI();
    desktop.emulatorExists = false;
    // Both the handle and the model in the title change. A capture that renewed the window alone
    // would go on with the TI-83 settings.
    windows.entries = {{"Virtual TI - TI-89", FakeOtherWindow()}};
    messages.clear();
    principal.BT_captureClick();
    EXPECT_EQ(grabber.calls, 1);
    EXPECT_EQ(principal.EmulatorWindow(), FakeOtherWindow());
    EXPECT_EQ(principal.CalculatorModel(), core::CalculatorModel::TI89);
    ASSERT_FALSE(desktop.fronted.empty());
    EXPECT_EQ(desktop.fronted.back(), FakeOtherWindow());
}

TEST_F(CaptureWorkflow, HotkeyPressesACaptureOnlyWhenNothingStandsInTheWay) {
    principal.CB_hotkey.SetItemIndex(0);
    principal.BT_ActivateClick();
    const int id = int(principal.HotkeyId);
    ASSERT_GE(id, 49152);
    struct Case {
        const char* what;
        int id;
        std::function<void()> arrange;
        int grabs;
    };
    // The first case has a foreign identifier, the next two leave the right one but put something
    // in the way, and the last is the same press with nothing in the way. The last shows that the
    // refusals come from the obstacles and not from a hotkey that never works.
    const Case cases[] = {
        {"another identifier", id + 1, [] {}, 0},
        {"unsaved changes", id, [&] { principal.LB_changed.Show(); }, 0},
        {"about box open", id, [&] { ::ShowWindow(about.Handle(), SW_SHOWNA); }, 0},
        {"free", id, [] {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        principal.LB_changed.Hide();
        ::ShowWindow(about.Handle(), SW_HIDE);
        principal.PC_01.SetActivePage(0);
        c.arrange();
        // The message is sent and not posted, so the whole capture is over when the call returns
        // and the grabs can be counted at once.
        grabber.calls = 0;
        ::SendMessageA(principal.Handle(), WM_HOTKEY, WPARAM(c.id), 0);
        EXPECT_EQ(grabber.calls, c.grabs);
        // The page is set to 0 before each press. A press that is accepted switches to page 1,
        // where the capture is shown; a refused one must leave the user's page alone.
        EXPECT_EQ(principal.PC_01.ActivePageIndex(), c.grabs ? 1 : 0);
    }
    ::ShowWindow(about.Handle(), SW_HIDE);
}

TEST_F(CaptureWorkflow, SecondHotkeyStopsTheAnimationAndAPressDuringAStillImageIsIgnored) {
    principal.CB_hotkey.SetItemIndex(1);
    principal.BT_ActivateClick();
    const WPARAM id = principal.HotkeyId;
    Animation(100);
    pump.onRound = [&] {
        // Sent from inside the first press, whose handler has not returned yet. The handler must
        // therefore allow being entered again, and treat the second press as Stop while an
        // animation runs.
        if (grabber.calls == 2 && pump.roundsSinceGrab == 3) ::SendMessageA(principal.Handle(), WM_HOTKEY, id, 0);
    };
    ::SendMessageA(principal.Handle(), WM_HOTKEY, id, 0);
    EXPECT_EQ(grabber.calls, 2);
    EXPECT_EQ(DelaysOf(Target("calc.gif")).size(), 2u);

    principal.CB_type.SetItemIndex(1);
    grabber.calls = 0;
    pump.onRound = [&] {
        // A still image waits at least 750 rounds before its grab, so several presses fall into
        // that wait. None may start a second capture, which would show up as more than one grab.
        if (pump.rounds % 100 == 0) ::SendMessageA(principal.Handle(), WM_HOTKEY, id, 0);
    };
    ::SendMessageA(principal.Handle(), WM_HOTKEY, id, 0);
    pump.onRound = nullptr;
    EXPECT_EQ(grabber.calls, 1);

    // Nor does a press while the overwrite question is open start a second capture.
    grabber.calls = 0;
    int questions = 0;
    ui::SetMessageHook([&](ui::MessageKind, const std::string&, const std::string&) {
        // calc.gif exists from the captures above, so the question does come. The press is made
        // during the first question only; if it did start a capture, a second question would be
        // counted and the test would fail instead of nesting without end.
        if (++questions == 1) ::SendMessageA(principal.Handle(), WM_HOTKEY, id, 0);
        return true;
    });
    ::SendMessageA(principal.Handle(), WM_HOTKEY, id, 0);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(grabber.calls, 1);
}

TEST_F(CaptureWorkflow, ActivateRegistersTheChosenKeyAndReleasesIt) {
    struct Case {
        const char* choice;
        int index;
        bool registered;
    };
    const Case cases[] = {{"PrintScreen", 0, true}, {"NumLock", 1, true}, {"typed text", -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        if (c.index >= 0)
            principal.CB_hotkey.SetItemIndex(c.index);
        else
            principal.CB_hotkey.SetText("F12");
        principal.BT_Activate.Click();
        EXPECT_EQ(principal.BT_Activate.Text(), "Desactivate");
        EXPECT_FALSE(principal.CB_hotkey.Enabled());
        // Set for typed text too, although no key is registered for it, so the identifier does not
        // tell whether a hotkey is active. The attempt from another window below does.
        EXPECT_GE(principal.HotkeyId, 49152u);
        // A registered key cannot be registered again by another window.
        HWND other = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        // Windows lets a key combination be registered once, so a failing attempt shows that the
        // program holds it. For typed text the key tried is PrintScreen, which must still be free.
        const UINT key = c.index == 1 ? VK_NUMLOCK : VK_SNAPSHOT;
        const bool taken = !::RegisterHotKey(other, 7, 0, key);
        // When the attempt succeeds the test itself holds the key, and has to give it back before
        // the form's own release is checked below.
        if (!taken) ::UnregisterHotKey(other, 7);
        EXPECT_EQ(taken, c.registered);
        principal.BT_Activate.Click();
        EXPECT_EQ(principal.BT_Activate.Text(), "Activate");
        EXPECT_EQ(principal.HotkeyId, 0u);
        EXPECT_TRUE(principal.CB_hotkey.Enabled());
        EXPECT_TRUE(::RegisterHotKey(other, 7, 0, key));
        ::UnregisterHotKey(other, 7);
        ::DestroyWindow(other);
    }
}

TEST_F(CaptureWorkflow, ExitReleasesTheHotkeyAlsoWhenTheSettingsCannotBeWritten) {
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "settings written" : "settings refused");
        principal.CB_hotkey.SetItemIndex(0);
        principal.BT_Activate.Click();
        ASSERT_NE(principal.HotkeyId, 0u);
        // In the second round FormDestroy fails with a write error partway through. The key must
        // be free even then, so its release cannot depend on the settings having been saved.
        settings.refuseWrites = !writable;
        if (writable)
            EXPECT_NO_THROW(principal.FormDestroy());
        else
            EXPECT_THROW(principal.FormDestroy(), core::IniWriteError);
        // Put back before the next round and before the fixture takes the forms down.
        settings.refuseWrites = false;
        EXPECT_EQ(principal.HotkeyId, 0u);
        HWND other = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(::RegisterHotKey(other, 7, 0, VK_SNAPSHOT)) << "the key is free again";
        ::UnregisterHotKey(other, 7);
        ::DestroyWindow(other);
        // The window lives on here: its button goes back as a new window would have it.
        principal.BT_Activate.SetText("Activate");
        principal.CB_hotkey.SetEnabled(true);
    }
}

TEST_F(CaptureWorkflow, EmptyTargetShowsTheNoticeAndADoubleClickSavesLater) {
    principal.ED_target.SetText("");
    principal.BT_capture.Click();
    EXPECT_TRUE(principal.PA_im_saved.Visible());
    // The notice and its timer go together: both are on after a capture without a target, and both
    // must be off once the image is saved.
    EXPECT_TRUE(principal.TF_im_saved.Active());
    EXPECT_TRUE(fs::is_empty(folder));

    principal.ED_target.SetText(Target("later.gif"));
    // Saves the animation or picture still held by the preview, without a new grab, under the
    // target as it reads now.
    principal.ImageGIF.onDblClick();
    EXPECT_TRUE(fs::exists(Target("later.gif")));
    EXPECT_FALSE(principal.PA_im_saved.Visible());
    EXPECT_FALSE(principal.TF_im_saved.Active());
}

TEST_F(CaptureWorkflow, DoubleClickBeforeAnyCaptureWritesNothing) {
    principal.ImageGIF.onDblClick();
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(principal.PA_im_saved.Visible());
}

// The image stays shown, so nothing is lost: once the target is mended a
// double-click saves it.
TEST_F(CaptureWorkflow, TargetInAMissingFolderReportsTheFileAndKeepsTheImage) {
    // The folder named missing is never created, so the real write fails with ERROR_PATH_NOT_FOUND
    // and no fake failure is needed.
    const std::string missing = Target("missing\\calc.gif");
    principal.ED_target.SetText(missing);
    ::SendMessageA(principal.BT_capture.Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot create file " + missing + "\r\n" + ui::Utf8(ui::SystemMessage(ERROR_PATH_NOT_FOUND)));
    EXPECT_FALSE(principal.ImageGIF.Empty());
    EXPECT_TRUE(principal.BT_capture.Enabled());
    EXPECT_EQ(principal.BT_capture.Text(), "Capture");

    principal.ED_target.SetText(Target("mended.gif"));
    principal.ImageGIF.onDblClick();
    EXPECT_EQ(wintest::ComposeGifFile(Target("mended.gif")).size(), 1u);
}

// The names of the files in a folder, as the system has them.
std::set<std::wstring> FilesIn(const fs::path& folder) {
    // Wide names keep characters outside the current code page intact, which a narrow listing
    // could not. The set makes the comparison independent of the order in which the directory is
    // read.
    std::set<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().wstring());
    return names;
}

// A short folder at the root leaves room for the longest file name the system takes
// within the classic path limit.
class ShortFolder {
public:
    // The path is 5 characters long. With a backslash and the longest name used below, 252
    // characters, it comes to 258, within the 259 that MAX_PATH leaves after the terminating zero.
    // The temporary folder would be too long for that.
    ShortFolder() : path_(L"C:\\Lc") {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ShortFolder() {
        // Attributes are set back to normal first, so that a file left read-only does not stand in
        // the way of the removal. Errors are ignored, as nothing may be thrown from here.
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(path_, ignored))
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// What the user types is the name written, asked about and reported, whatever code
// page it lies outside of and however long it is.
TEST_F(CaptureWorkflow, TheUsersOwnNamesAreWrittenAndAskedAboutExactly) {
    const ShortFolder shortFolder;
    const std::wstring names[] = {
        L"Anne\u2019s calc.gif",
        L"\u20ac 5 \u2013 \u017di\u017eek.gif",
        L"\u0152uvre\u2122.gif",
        L"\u0141\u00f3d\u017a.gif",
        L"\u5199\u771f.gif",
        L"\u8868\u30bd.gif",  // each a second byte of "\" in code page 932
        std::wstring(244, L'n') + L"\u0141\u00f3d\u017a.gif",  // 252 characters (255 bytes in UTF-8, as Linux takes them)
    };
    // Grows by one name per round and is compared with the whole folder, so a name that was
    // altered on the way, or a leftover temporary file, shows up as a difference.
    std::set<std::wstring> written;
    for (const std::wstring& name : names) {
        const std::wstring target = (shortFolder.Path() / name).wstring();
        SCOPED_TRACE(ui::Utf8(target));
        ASSERT_LE(target.size(), 259u);
        principal.ED_target.SetWideText(target);
        messages.clear();
        principal.BT_capture.Click();
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.back());
        ASSERT_TRUE(ui::FileExists(target));
        EXPECT_EQ(wintest::ComposeGifFile(target).size(), 1u);
        written.insert(name);
        EXPECT_EQ(FilesIn(shortFolder.Path()), written) << "no other file, no temporary one left";

        // The second click finds the file written by the first and asks, and the answer is No. As
        // the messages were cleared before the first click, a count of one also shows that the new
        // name was not asked about.
        answerYes = false;
        principal.BT_capture.Click();
        answerYes = true;
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Confirmation");
        EXPECT_EQ(messages[0].text, "Do you want to overwrite the file " + ui::Utf8(target) + " ?");
    }
}

TEST_F(CaptureWorkflow, AutomaticNamesFromTheUsersStemAreDistinct) {
    principal.CB_autoname.SetChecked(true);
    principal.ED_target.SetWideText((folder / L"\u0152uvre\u2122 \u2013 \u5199\u771f.gif").wstring());
    // Three captures under one stem must take three numbers. Both the stem and the extension come
    // from what the user typed, with the number set between them.
    for (int run = 0; run < 3; ++run) principal.BT_capture.Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(FilesIn(folder), (std::set<std::wstring>{L"\u0152uvre\u2122 \u2013 \u5199\u771f0001.gif",
                                                       L"\u0152uvre\u2122 \u2013 \u5199\u771f0002.gif",
                                                       L"\u0152uvre\u2122 \u2013 \u5199\u771f0003.gif"}));
}

// A read-only target is refused by both ways of saving, before anything is written;
// a write the system refuses names the file and the system's reason. Either way the
// earlier file stays byte for byte and nothing else is left.
TEST_F(CaptureWorkflow, SavesThatMustFailLeaveTheEarlierFileAsItWas) {
    const std::wstring target = (folder / L"Anne\u2019s \u5199\u771f.gif").wstring();
    const std::string earlier = "the earlier recording";
    struct Case {
        const char* what;
        bool readOnly;
        DWORD failure;  // of the file service's write
        std::wstring reason;
    };
    // The read-only case has a failure code of 0, so the fake would let the write through: the
    // refusal has to come from the program's own check, with its own wording. The other two pass
    // that check and fail in the file service.
    const Case cases[] = {
        {"read-only", true, 0, L"The file is read-only."},
        {"disk full", false, ERROR_DISK_FULL, ui::SystemMessage(ERROR_DISK_FULL)},
        {"access denied", false, ERROR_ACCESS_DENIED, ui::SystemMessage(ERROR_ACCESS_DENIED)},
    };
    const std::string expected = "Cannot create file " + ui::Utf8(target) + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream(fs::path(target), std::ios::binary | std::ios::trunc) << earlier; }
        // The stream above was a temporary and is closed by now, so the earlier text is on the
        // disk before the file becomes read-only.
        if (c.readOnly) ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
        files.failWith = c.failure;
        principal.ED_target.SetWideText(target);
        errors.clear();
        ::SendMessageW(principal.BT_capture.Handle(), BM_CLICK, 0, 0);  // Yes to the question
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], expected + ui::Utf8(c.reason));
        EXPECT_FALSE(principal.ImageGIF.Empty()) << "the image stays to be saved later";
        ::SendMessageW(principal.ImageGIF.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        // The second error comes from the double-click. Both ways of saving must give the same
        // text, so they have to share the check and the report.
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[1], errors[0]);
        EXPECT_EQ(wintest::ReadWholeFile(target), earlier);
        // The target is the only file in the folder, so no temporary file is left by either
        // attempt.
        EXPECT_EQ(FilesIn(folder), std::set<std::wstring>{fs::path(target).filename().wstring()});
        ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(CaptureWorkflow, LeavingTheTargetBoxGivesItAGifExtension) {
    // Blanks around a name are cut off, and .Gif is accepted in any case and kept as typed.
    // Another extension is not replaced but followed by .gif, and a box with nothing but blanks is
    // left as it is.
    for (auto [typed, result] : {std::pair{"calc", "calc.gif"}, {" calc.Gif ", "calc.Gif"}, {"calc.bmp", "calc.bmp.gif"},
                                 {"   ", "   "}}) {
        principal.ED_target.SetText(typed);
        principal.ED_targetExit();
        EXPECT_EQ(principal.ED_target.Text(), result);
    }
}

// Works the system's save dialog as a user would, from a timer that runs inside the
// dialog's own message loop: notes what the dialog shows, then types a name and
// presses OK, or presses Cancel. Any box that comes up over it is noted and answered.
class SaveDialogUser {
public:
    // An empty name stands for Cancel. An object works one dialog only, as it remembers the first
    // window it sees, so a test makes a new one for each dialog.
    explicit SaveDialogUser(std::string typed) : typed_(std::move(typed)) {}

    void Run(const std::function<void()>& open) {
        // The system's dialog makes the chosen folder the current one; the test's
        // folder must stay removable.
        const fs::path workingFolder = fs::current_path();
        current_ = this;
        // The call in open() does not return until the dialog closes, so the work has to come from
        // a timer that the dialog's own loop dispatches. Without a window to belong to, the timer
        // is found again by the returned number. Its callback gets no pointer to this object,
        // hence current_.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
            ::EnumThreadWindows(::GetCurrentThreadId(), Visit, 0);
        });
        open();
        ::KillTimer(nullptr, timer);
        // From here on a late callback finds no object and does nothing.
        current_ = nullptr;
        fs::current_path(workingFolder);
    }

    HWND dialog = nullptr;
    HWND owner = nullptr;
    std::string title;
    std::vector<std::string> fileTypes;
    bool boxOverIt = false;

private:
    static constexpr int kFileTypes = 0x470, kNameCombo = 0x47C, kNameEdit = 0x480;  // cmb1, cmb13, edt1

    static BOOL CALLBACK Visit(HWND window, LPARAM) {
        char cls[32] = {};
        ::GetClassNameA(window, cls, sizeof cls);
        // #32770 is the window class Windows gives to dialogs, message boxes included, so Act has
        // to tell the save dialog from a box over it. Invisible windows are passed over, because a
        // dialog exists before its controls are ready to be read.
        if (current_ && std::string(cls) == "#32770" && ::IsWindowVisible(window)) current_->Act(window);
        return TRUE;
    }

    void Act(HWND window) {
        if (!dialog) {
            dialog = window;
            owner = ::GetWindow(window, GW_OWNER);
            char text[256] = {};
            ::GetWindowTextA(window, text, sizeof text);
            title = text;
            HWND types = ::GetDlgItem(window, kFileTypes);
            for (LRESULT i = 0, n = ::SendMessageA(types, CB_GETCOUNT, 0, 0); types && i < n; ++i) {
                // One character more than the text, as CB_GETLBTEXT also writes a terminating
                // zero. The length it returns leaves that out, and the string is cut to it.
                std::string item(std::size_t(::SendMessageA(types, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, '\0');
                item.resize(std::size_t(::SendMessageA(types, CB_GETLBTEXT, WPARAM(i), LPARAM(item.data()))));
                fileTypes.push_back(item);
            }
            if (typed_.empty()) {
                ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
            } else {
                // The name box is a combo box in one form of the dialog and a plain edit in
                // another, so whichever is there gets the text. OK is then posted and not sent,
                // which lets this timer callback return before the dialog closes.
                HWND name = ::GetDlgItem(window, kNameCombo);
                ::SetWindowTextA(name ? name : ::GetDlgItem(window, kNameEdit), typed_.c_str());
                ::PostMessageA(window, WM_COMMAND, IDOK, 0);
            }
        } else if (window != dialog) {
            // Noted for the test, which expects no such box. Yes and OK are both posted, so that a
            // box with either button goes away and the test cannot hang on it.
            boxOverIt = true;
            ::PostMessageA(window, WM_COMMAND, IDYES, 0);
            ::PostMessageA(window, WM_COMMAND, IDOK, 0);
        } else if (++ticksOpen_ > 100) {
            ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);  // it should have closed long ago
        }
    }

    static inline SaveDialogUser* current_ = nullptr;
    std::string typed_;
    // Counts the visits to the dialog after its first one. Past 100 of them, about five seconds at
    // 50 ms each, the dialog is cancelled, so a name it does not accept ends in a failed check and
    // not in an endless wait.
    int ticksOpen_ = 0;
};

std::string WindowText(HWND window) {
    // Reads the text from the window itself, so what is compared is what the user would see in the
    // box.
    char text[MAX_PATH * 2] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST_F(CaptureWorkflow, TheSaveDialogPicksTheTargetWithAGifExtension) {
    // Makes the last case meet an existing file. The dialog must take it without asking, since the
    // overwrite question belongs to the capture.
    std::ofstream(Target("old.gif"), std::ios::binary) << "GIF89a";
    struct Case {
        const char* what;
        std::string typed;  // empty: Cancel
        std::string target;
    };
    const Case cases[] = {
        {"cancelled", "", Target("keep.gif")},
        {"no extension", Target("shot"), Target("shot.gif")},
        {"another extension", Target("shot.bmp"), Target("shot.bmp.gif")},
        {"an existing file, not asked about", Target("old.gif"), Target("old.gif")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::SetWindowTextA(principal.ED_target.Handle(), Target("keep.gif").c_str());
        SaveDialogUser user(c.typed);
        user.Run([&] { principal.SB_arquivo.Click(); });
        ASSERT_NE(user.dialog, nullptr);
        EXPECT_EQ(user.owner, principal.Handle());
        EXPECT_EQ(user.title, "Select the target file");
        EXPECT_EQ(user.fileTypes, std::vector<std::string>{"GIF Files"});
        EXPECT_FALSE(user.boxOverIt);
        EXPECT_EQ(WindowText(principal.ED_target.Handle()), c.target);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(CaptureWorkflow, PickingAColourFromTheGrabbedImage) {
    principal.SB_innerClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "VTI Image not found!");
    EXPECT_EQ(principal.PC_01.ActivePageIndex(), 0);
    EXPECT_EQ(principal.PC_01.Tag(), 0);

    principal.BT_capture.Click();  // border 1: the outer ring is the outer colour
    principal.CB_outer.SetActiveColor(RGB(0, 0, 0));
    principal.PC_01.SetActivePage(0);
    principal.SB_outerClick();
    EXPECT_EQ(principal.PC_01.ActivePageIndex(), 1);
    // The tag of the page control holds the kind of pick: 0 for none and 2 for the outer colour.
    // It goes back to 0 when the pick ends.
    EXPECT_EQ(principal.PC_01.Tag(), 2);
    EXPECT_TRUE(principal.PA_color.Visible());
    EXPECT_TRUE(principal.LB_changed.Visible());
    // Capture and hotkey controls are locked during a pick, so the picture being picked from
    // cannot be replaced by a new grab.
    EXPECT_FALSE(principal.BT_capture.Enabled());
    EXPECT_FALSE(principal.BT_Activate.Enabled());
    EXPECT_FALSE(principal.CB_hotkey.Enabled());

    // The capture button does nothing while picking.
    principal.BT_captureClick();
    EXPECT_EQ(grabber.calls, 1);

    const gfx::Bitmap& grabbed = principal.IM_original.Bitmap();
    principal.IM_originalMouseMove(10, 25);
    EXPECT_EQ(principal.SH_01.BackgroundColor(), grabbed.PixelColor(10, 25));
    principal.IM_originalMouseMove(8, 30);  // the dark block of the first grab
    EXPECT_EQ(principal.SH_01.BackgroundColor(), RGB(30, 30, 30));
    // The click carries no position. It takes the colour that the last mouse move put into the
    // sample box, so a move has to come first.
    principal.IM_originalClick();
    EXPECT_EQ(principal.CB_outer.ActiveColor(), RGB(30, 30, 30));
    EXPECT_EQ(principal.PC_01.ActivePageIndex(), 0);
    EXPECT_EQ(principal.PC_01.Tag(), 0);
    EXPECT_FALSE(principal.PA_color.Visible());
    EXPECT_TRUE(principal.BT_capture.Enabled());
    EXPECT_TRUE(principal.LB_changed.Visible());

    // A click with no pick mode changes nothing.
    principal.IM_originalClick();
    EXPECT_EQ(principal.CB_outer.ActiveColor(), RGB(30, 30, 30));
}

// The cursor the picture shows over its client area, as the system asks for it.
HCURSOR CursorOver(ui::Control& control) {
    ::SetCursor(nullptr);
    ::SendMessageA(control.Handle(), WM_SETCURSOR, WPARAM(control.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The cursor was set to none beforehand, so what is read here was put there by the control's
    // answer to WM_SETCURSOR and is not left over from an earlier call.
    return ::GetCursor();
}

TEST_F(CaptureWorkflow, EitherPickSetsItsOwnButtonUnderACrossHair) {
    // The system's own cursors are shared and loading one again gives the same handle, so handles
    // can be compared directly.
    const HCURSOR cross = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_CROSS));
    const HCURSOR arrow = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    principal.CB_border.SetItemIndex(2);  // both colours in use
    principal.CB_borderChange();
    principal.BT_capture.Click();
    ASSERT_EQ(CursorOver(principal.IM_original), arrow);
    struct Case {
        const char* what;
        std::function<void()> start;
        ui::ColorButton& picked;
        ui::ColorButton& other;
    };
    const Case cases[] = {
        {"inner", [&] { principal.SB_inner.Click(); }, principal.CB_inner, principal.CB_outer},
        {"outer", [&] { principal.SB_outer.Click(); }, principal.CB_outer, principal.CB_inner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two start colours differ from each other and from the picked grey 30, so a pick that
        // lands on the wrong button, or on both, is noticed.
        principal.CB_inner.SetActiveColor(ui::colors::White);
        principal.CB_outer.SetActiveColor(ui::colors::Black);
        principal.PC_01.SetActivePage(0);
        c.start();
        EXPECT_EQ(principal.PC_01.ActivePageIndex(), 1);
        EXPECT_EQ(CursorOver(principal.IM_original), cross);
        principal.IM_originalMouseMove(8, 30);  // the dark block of the grab
        principal.IM_originalClick();
        EXPECT_EQ(c.picked.ActiveColor(), RGB(30, 30, 30));
        // The members are references, so the addresses tell which button is the other one: the
        // inner must still be white, or the outer still black.
        EXPECT_EQ(c.other.ActiveColor(), &c.other == &principal.CB_inner ? ui::colors::White : ui::colors::Black);
        EXPECT_EQ(principal.PC_01.ActivePageIndex(), 0);
        EXPECT_TRUE(c.picked.Focused());
        EXPECT_EQ(CursorOver(principal.IM_original), arrow);
        EXPECT_TRUE(principal.BT_capture.Enabled());
        EXPECT_TRUE(principal.BT_Activate.Enabled());
        EXPECT_TRUE(principal.CB_hotkey.Enabled());
    }
}

TEST_F(CaptureWorkflow, ColourButtonsShowTheChangeMarkAndLeaveTheNameBoxBeforeTheirPicker) {
    for (ui::ColorButton* button : {&principal.CB_inner, &principal.CB_outer}) {
        principal.LB_changed.Hide();
        button->onClick();
        EXPECT_TRUE(principal.LB_changed.Visible());

        principal.PC_01.SetActivePage(0);
        // The focus starts in the configuration's name box. Before the picker opens it must move
        // on to the border list, while from any other control, such as the palette list, it must
        // not move.
        principal.CB_config.SetFocus();
        ASSERT_TRUE(principal.CB_config.Focused());
        button->onBeforeDropDown();
        EXPECT_TRUE(principal.CB_border.Focused());
        // Elsewhere the focus stays where it is.
        principal.CB_palette.SetFocus();
        button->onBeforeDropDown();
        EXPECT_TRUE(principal.CB_palette.Focused());
    }
}

TEST_F(CaptureWorkflow, WaitWithMessagesEndsByTheClockFields) {
    // One round per millisecond, and none at all for 0. At 1500 ms the milliseconds field passes
    // its target value once after 500 ms, so the wait must count the seconds too or it would end a
    // second early.
    for (auto [ms, rounds] : {std::pair{0, 0}, {10, 10}, {1500, 1500}}) {
        pump.rounds = 0;
        principal.WaitWithMessages(ms);
        EXPECT_EQ(pump.rounds, rounds) << ms;
    }
    // Held up for more than a second by a message: the milliseconds field must come round again.
    pump.rounds = 0;
    pump.onRound = [&] {
        // The clock jumps over the end of the wait, 250 ms after its start. The wait then runs
        // until the milliseconds field has the target value again, at 1250 ms: 1100 from the jump
        // and 150 from idle rounds, hence the 150 expected below.
        if (pump.rounds == 1) clock.now += 1100;
    };
    principal.WaitWithMessages(250);
    pump.onRound = nullptr;
    EXPECT_EQ(pump.rounds, 150);
}

}  // namespace
