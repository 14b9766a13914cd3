/*
 * Turns a press of the capture button, or of the hotkey that clicks it, into a shown and saved
 * GIF. A press passes the checks in BT_captureClick, then CapturaImagens wires the controls and
 * services into hooks, runs the frame loop and hands its image to ShowResult, and SalvarImagens
 * writes it out. The phase in state_ ties these steps together: messages are handled during the
 * waits, so a second press arrives inside the running capture and ends a recording by changing the
 * phase. Colour picking shares that state and reads its colours from the grabbed picture.
 */
#include "app/CaptureWorkflow.h"

#include <exception>
#include <sstream>
#include <functional>

#include "app/U_Contador.h"
#include "app/U_Principal.h"
#include "app/U_about.h"
#include "core/CaptureRules.h"
#include "ui/Dialogs.h"
#include "ui/Unicode.h"

namespace app {

namespace {

// Runs an action when the scope ends, however it ends.
class OnScopeExit {
public:
    explicit OnScopeExit(std::function<void()> action) : action_(std::move(action)) {}
    // The action runs inside a destructor, so an exception leaving it would end the program.
    ~OnScopeExit() { action_(); }
    OnScopeExit(const OnScopeExit&) = delete;
    OnScopeExit& operator=(const OnScopeExit&) = delete;

private:
    std::function<void()> action_;
};

// Hides the frame counter when the run ends, however it ends.
class CounterHider {
public:
    // The counter may be null. Hide can also be called early; the destructor then merely repeats
    // it.
    explicit CounterHider(TF_Contador* counter) : counter_(counter) {}
    ~CounterHider() { Hide(); }
    CounterHider(const CounterHider&) = delete;
    CounterHider& operator=(const CounterHider&) = delete;
    void Hide() {
        if (counter_) counter_->Hide();
    }

private:
    TF_Contador* counter_;
};

// An index without a choice, such as -1 for an empty selection, becomes None, which callers can
// compare like any other type.
CaptureType CaptureTypeOf(int listIndex) {
    return core::ChoiceAt(core::kCaptureTypeItems, listIndex).value_or(CaptureType::None);
}

}  // namespace

// AnimatedView

void AnimatedView::Show(const gif::TGIFImage* image) {
    // The timer stops before the renderer goes, because Step uses the renderer without a null
    // check.
    timer_.Stop();
    renderer_.reset();
    if (!image || image->IsEmpty()) {
        picture_.Clear();
        return;
    }
    renderer_ = std::make_unique<gif::TGIFRenderer>(*image, picture_.BackgroundColor());
    picture_.SetBitmap(renderer_->Seek(0));
    // A single frame needs no timer, so a still image is drawn once and left alone.
    if (renderer_->FrameCount() > 1) timer_.Start(UINT(renderer_->DisplayMilliseconds()), [this] { Step(); });
}

// Each frame has its own display time, so the timer is started again with the delay of the frame
// just shown.
void AnimatedView::Step() {
    picture_.SetBitmap(renderer_->Next());
    timer_.Start(UINT(renderer_->DisplayMilliseconds()), [this] { Step(); });
}

// CaptureWorkflow

CaptureWorkflow::CaptureWorkflow(TF_Principal& window, Services& services)
    : w_(window), services_(services), shownView_(window.ImageGIF) {
    ShowState();
}

// State

void CaptureWorkflow::SetState(const CaptureState& state) {
    state_ = state;
    ShowState();
}

void CaptureWorkflow::SetPhase(CapturePhase phase) {
    state_.phase = phase;
    ShowState();
}

void CaptureWorkflow::SetPick(ColorPick pick) {
    state_.pick = pick;
    ShowState();
}

// The tags stay the program's own marks of the state, as they always were.
void CaptureWorkflow::ShowState() {
    // Only Recording offers a stop. A still capture and an animation already told to stop both
    // show "Capture", though BT_captureClick ignores a press in those phases.
    const bool recording = state_.phase == CapturePhase::Recording;
    w_.BT_capture.SetTag(recording ? 1 : 0);
    w_.BT_capture.SetText(recording ? "Stop Capture" : "Capture");
    w_.PC_01.SetTag(int(state_.pick));
    w_.IM_original.SetTag(state_.captureStarted ? 0 : 1);
}

void CaptureWorkflow::SomInicio() { services_.beeper.Beep(kHighTone, kToneMs); }
void CaptureWorkflow::SomFim() { services_.beeper.Beep(kLowTone, kToneMs); }

// Hotkey and trigger

void CaptureWorkflow::BT_ActivateClick() {
    // The caption itself tells whether a hotkey is active. The registration is made first, so an
    // exception from it leaves the caption, the list and the old id as they were.
    if (w_.BT_Activate.Text() == "Activate") {
        hotkey_ = std::make_unique<HotkeyRegistration>(w_.Handle(), HotkeyVirtualKey(w_.CB_hotkey.ItemIndex()));
        w_.HotkeyId = hotkey_->Id();
        w_.CB_hotkey.SetEnabled(false);
        w_.BT_Activate.SetText("Desactivate");
    } else {
        w_.BT_Activate.SetText("Activate");
        ReleaseHotkey();
        w_.CB_hotkey.SetEnabled(true);
    }
}

// Id 0 means that no hotkey is active; HotkeyPressed tests for it before comparing ids.
void CaptureWorkflow::ReleaseHotkey() {
    hotkey_.reset();
    w_.HotkeyId = 0;
}

void CaptureWorkflow::HotkeyPressed(int id) {
    if (w_.HotkeyId == 0 || std::uint32_t(id) != w_.HotkeyId) return;
    // Unsaved configuration changes or a visible about box make the hotkey do nothing. Otherwise
    // it clicks the capture button, so the same key starts a capture and stops a recording.
    if (w_.ConfigChanged()) return;
    if (w_.AboutBox() && w_.AboutBox()->Visible()) return;
    w_.PC_01.SetActivePage(1);
    w_.BT_capture.Click();
}

void CaptureWorkflow::BT_captureClick() {
    if (state_.pick != ColorPick::None) return;
    if (state_.phase == CapturePhase::Recording) {
        // This only changes the phase. The frame loop, still running further up the call stack,
        // learns of it through its recordingWanted hook, and the outer call does the saving.
        SetPhase(CapturePhase::Stopping);
        return;
    }
    // A press while a capture is under way (a question or message box open, a still
    // image waiting for its grab, an animation already told to stop) would start a
    // second capture inside the first.
    if (state_.phase != CapturePhase::Idle) return;
    // The phase leaves Idle before any question is asked, and the guard below brings it back on
    // each way out: the early returns, the normal end and the rethrow of a save error.
    SetPhase(CapturePhase::Capturing);
    OnScopeExit idle([this] {
        w_.BT_capture.SetEnabled(true);
        SetPhase(CapturePhase::Idle);
    });
    bool captured = false;
    try {
        // An emulator closed or restarted while this window stayed active left a handle
        // that no activation searched again.
        if (w_.EmulatorWindow() && !services_.desktop.WindowExists(w_.EmulatorWindow())) w_.ProcuraVTI();
        if (w_.CalculatorModel() == core::CalculatorModel::None) {
            ui::ShowWarning("VTI not found!");
            return;
        }
        const std::wstring target = w_.ED_target.WideText();
        // The question matters only for a fixed name, since automatic naming is given a test for
        // existing files when the name is chosen.
        if (!w_.CB_autoname.Checked() && services_.files.Exists(target) &&
            !ui::AskConfirmation("Do you want to overwrite the file " + ui::Utf8(target) + " ?"))
            return;
        const CaptureType type = CaptureTypeOf(w_.CB_type.ItemIndex());
        // Recording must be set before CapturaImagens runs, as its hooks take any other phase as a
        // wish to stop. A still image stays in Capturing with the button disabled.
        if (IsAnimation(type)) SetPhase(CapturePhase::Recording);
        if (type == CaptureType::StillImage) w_.BT_capture.SetEnabled(false);
        // From here on StartPick accepts a colour pick. The mark is not taken back when the run
        // grabs nothing, so the mouse handler checks the picture's size itself.
        state_.captureStarted = true;
        ShowState();
        if (IsAnimation(type) && w_.CounterWindow()) {
            TF_Contador& counter = *w_.CounterWindow();
            const ui::Bounds panel = counter.PA_01.GetBounds();
            counter.SetSize(panel.width, panel.height);
            // Puts the counter in the top right corner of the primary screen: with a width of 1920
            // and a panel of 100, its left edge is at 1820.
            counter.SetPosition(services_.desktop.PrimaryScreenWidth() - panel.width, 0);
            counter.LB_contador.SetText("0000");
            counter.Show();
        }
        w_.PA_im_saved.Hide();
        w_.TF_im_saved.SetActive(false);
        w_.IM_original.Clear();
        // The old result goes before the run, so a failed capture leaves no earlier image to be
        // taken for the new one.
        ClearResult();
        captured = CapturaImagens();
        // The recording is over: what follows (the save, a message) no longer stops it.
        SetPhase(CapturePhase::Capturing);
    } catch (...) {
        // An exception out of CapturaImagens skips the assignment to captured, so nothing is saved
        // after this signal of alternating tones.
        if (w_.CounterWindow()) w_.CounterWindow()->Hide();
        SomFim();
        SomInicio();
        SomFim();
        SomInicio();
        SomFim();
        ui::ShowInformation("Please, don't move the program when capture a image.");
    }
    // A save that fails (the target's folder is missing) is reported as it is, like a
    // save by double-click: the image stays shown and can be saved once the target is
    // mended. The capture's own message would send the user looking in the wrong place.
    std::exception_ptr saveError;
    // Cleared for each run so that the loss message below can name only a file written by this
    // run; it stays empty when the save fails or no target is set.
    savedAs_.reset();
    if (captured) {
        try {
            SalvarImagens();
        } catch (...) {
            saveError = std::current_exception();
        }
    }
    // A recording that a failed grab ended was saved as any other; now say why it ended.
    if (captured && lost_) ui::ShowWarning(core::RecordingLossMessage(*lost_, savedAs_));
    // Thrown last, so that the reason for a shortened recording is shown before the save error
    // reaches the caller.
    if (saveError) std::rethrow_exception(saveError);
}

// The capture run

void CaptureWorkflow::WaitWithMessages(int ms) { app::WaitWithMessages(ms, services_.clock, services_.pump); }

// The grab hook calls this for each grab, so a border or colour changed during a recording applies
// from the next frame.
GrabSettings CaptureWorkflow::CurrentGrabSettings() const {
    return {w_.CalculatorModel(), w_.CB_border.ItemIndex(), w_.CB_inner.ActiveColor(), w_.CB_outer.ActiveColor()};
}

// The reduction of the recording about to start, as the page sets it now. A list with
// no choice (a configuration stored a value outside it) leaves its part as the last
// run had it, and "OPTIMIZED"'s palette bits stay once set: they matter to it alone.
gif::ReductionSettings CaptureWorkflow::RecordingReduction() {
    using core::PaletteChoice, core::DitheringChoice;
    // A reference to the member, not a copy: this is what lets a part without a choice keep its
    // value from the run before.
    gif::ReductionSettings& reduction = reduction_;
    if (const auto palette = core::ChoiceAt(core::kPaletteItems, w_.CB_palette.ItemIndex())) {
        switch (*palette) {
        case PaletteChoice::BlackWhite: reduction.method = gif::ReductionMethod::BlackWhite; break;
        case PaletteChoice::GrayShades: reduction.method = gif::ReductionMethod::GrayShades; break;
        case PaletteChoice::OptimizedColors:
            reduction.method = gif::ReductionMethod::OctreeColors;
            reduction.paletteBits = 3;  // "256 COLORS" gives at most 8
            break;
        }
    }
    if (const auto dithering = core::ChoiceAt(core::kDitheringItems, w_.CB_dith.ItemIndex())) {
        switch (*dithering) {
        case DitheringChoice::Nearest: reduction.dithering = gif::DitherKind::NearestColor; break;
        case DitheringChoice::JarvisJudiceNinke: reduction.dithering = gif::DitherKind::JarvisJudiceNinkeDiffusion; break;
        case DitheringChoice::Burkes: reduction.dithering = gif::DitherKind::BurkesDiffusion; break;
        }
    }
    return reduction;
}

// Returns true only when the frame loop delivered an image, which is the caller's sign to save.
bool CaptureWorkflow::CapturaImagens() {
    bool result = false;
    if (!w_.EmulatorWindow()) {
        ui::ShowWarning("Virtual TI not found!");
        w_.ImageGIF.Repaint();
        return result;
    }
    // Called from the button, the phase is already set and belongs to the caller. Called while
    // Idle, this method sets the phase and restores it itself.
    const bool alreadyUnderWay = state_.phase != CapturePhase::Idle;
    if (!alreadyUnderWay) SetPhase(CapturePhase::Capturing);
    OnScopeExit idle([this, alreadyUnderWay] {
        if (!alreadyUnderWay) SetPhase(CapturePhase::Idle);
    });
    CounterHider counter(w_.CounterWindow());
    lost_.reset();
    services_.desktop.BringToFront(w_.EmulatorWindow());
    // Gives the emulator's window time to come to the front before the first grab, while messages
    // are still handled.
    WaitWithMessages(750);
    SomInicio();

    // The reduction and the frame limit are fixed for the run. The other settings are functions,
    // so the loop reads the controls as they stand at each call. The hooks hold this and are used
    // only within this call.
    FrameLoopHooks hooks;
    hooks.reduction = RecordingReduction();
    hooks.captureType = [this] { return CaptureTypeOf(w_.CB_type.ItemIndex()); };
    hooks.captureInterval = [this] { return w_.RX_int_cap.Value(); };
    hooks.gifInterval = [this] { return w_.RX_int_gif.Value(); };
    hooks.effects = [this] {
        return EffectSettings{w_.SE_contrast.Value(), w_.SE_Lightness.Value(), w_.SE_Darkness.Value(),
                              w_.SE_Noise.Value(), w_.CB_Invert.Checked()};
    };
    hooks.grab = [this](gfx::Bitmap& bitmap) {
        return services_.grabber.ScreenShotActiveWindow(bitmap, CurrentGrabSettings());
    };
    // Tells a closed emulator window from one that is merely no longer in front.
    hooks.whyGrabFailed = [this] {
        HWND emulator = w_.EmulatorWindow();
        return core::ClassifyGrabLoss(services_.desktop.WindowExists(emulator),
                                      services_.desktop.FrontWindow() == emulator);
    };
    hooks.wait = [this](int ms) { WaitWithMessages(ms); };
    hooks.now = [this] { return services_.clock.NowMs(); };
    // The phase test goes along with the due time, so that a stop pressed during the wait can be
    // noticed there.
    hooks.waitUntil = [this](std::int64_t dueMs) {
        return WaitUntilDue(dueMs, services_.clock, services_.pump,
                            [this] { return state_.phase == CapturePhase::Recording; });
    };
    hooks.recordingWanted = [this] { return state_.phase == CapturePhase::Recording; };
    hooks.showCounter = [this](int frame) {
        if (!w_.CounterWindow()) return;
        w_.CounterWindow()->LB_contador.SetText(core::CounterText(frame));
        w_.CounterWindow()->LB_contador.Repaint();
    };
    hooks.showFirstGrab = [this](const gfx::Bitmap& grabbed) {
        const core::PreviewPlace place = core::PlacePreview(grabbed.Width(), grabbed.Height());
        w_.IM_original.SetPosition(place.left, place.top);
        w_.IM_original.SetBitmap(grabbed);
    };
    hooks.frameLimit = w_.FrameLimit;

    FrameLoopResult run = RunFrameLoop(hooks, services_.beeper);
    // Hidden here rather than at the end of the scope, because a warning box below could otherwise
    // keep the counter on screen.
    counter.Hide();
    if (run.image) {
        result = true;
        // Compacting needs the image still inside run, so it comes before the move into the copy.
        // The result is then placed exactly where the preview stood.
        CompactCapture(run);
        w_.ImageGIF.SetPosition(w_.IM_original.Left(), w_.IM_original.Top());
        auto copy = std::make_unique<gif::TGIFImage>();
        copy->GifCopy(std::move(*run.image));
        ShowResult(std::move(copy));
    }
    run.image.reset();
    // Kept in a member because the caller reports the loss only after saving, when it knows the
    // file name.
    lost_ = run.lost;
    if (!run.grabFailed)
        SomFim();
    else
        ui::ShowWarning(core::kUnknownViewWarning);
    w_.ImageGIF.Repaint();
    return result;
}

// The view lets go of the old image before the assignment destroys it, since its renderer works on
// that image. Passing null empties the view.
void CaptureWorkflow::ShowResult(std::unique_ptr<gif::TGIFImage> image) {
    shownView_.Show(nullptr);
    shown_ = std::move(image);
    shownView_.Show(shown_.get());
}

void CaptureWorkflow::ClearResult() { ShowResult(nullptr); }

// Saving

void CaptureWorkflow::SavePicture(const std::wstring& name) {
    if (!shown_ || shown_->IsEmpty()) return;
    // The whole GIF is built in memory first, so an error while encoding leaves an existing file
    // untouched. savedAs_ is set only once Replace has returned.
    std::ostringstream bytes(std::ios::binary);
    shown_->SaveToStream(bytes);
    services_.files.Replace(name, bytes.view());
    savedAs_ = ui::Utf8(name);
}

void CaptureWorkflow::SalvarImagens() {
    const std::wstring target = w_.ED_target.WideText();
    // Without a target nothing is written and savedAs_ stays as it was; the image remains shown
    // and can be saved later.
    if (target.empty()) {
        w_.PA_im_saved.Show();
        w_.TF_im_saved.SetActive(true);
        return;
    }
    if (!w_.CB_autoname.Checked())
        SavePicture(target);
    else
        SavePicture(core::AutomaticFileName(target, [this](const std::wstring& name) { return services_.files.Exists(name); }));
    w_.PA_im_saved.Hide();
    w_.TF_im_saved.SetActive(false);
}

void CaptureWorkflow::ED_targetExit() {
    // No value from TargetAfterEditing means that the text stays as typed.
    if (const auto target = core::TargetAfterEditing(w_.ED_target.WideText())) w_.ED_target.SetWideText(*target);
}

void CaptureWorkflow::SB_arquivoClick() {
    w_.SD_01.title = "Select the target file";
    if (!w_.SD_01.Execute()) return;
    w_.ED_target.SetWideText(core::WithGifExtension(w_.SD_01.fileName));
}

// Colour sampling

void CaptureWorkflow::StartPick(ColorPick pick) {
    if (!state_.captureStarted) {
        ui::ShowWarning("VTI Image not found!");
        return;
    }
    // The mark appears when the pick starts, not when a colour is taken, because colour buttons
    // are left out of the tracking by focus.
    w_.ShowChangeMark();
    w_.PC_01.SetActivePage(1);
    SetPick(pick);
    w_.IM_original.SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_CROSS)));
    w_.PA_color.Show();
    // These three stay disabled until IM_originalClick ends the pick, so no capture can replace
    // the picture being sampled.
    w_.CB_hotkey.SetEnabled(false);
    w_.BT_Activate.SetEnabled(false);
    w_.BT_capture.SetEnabled(false);
}

void CaptureWorkflow::IM_originalMouseMove(int x, int y) {
    if (state_.pick == ColorPick::None) return;
    const gfx::Bitmap& grabbed = w_.IM_original.Bitmap();
    // Over an empty view (a run that grabbed nothing) the swatch keeps its colour.
    if (x < 0 || y < 0 || x >= grabbed.Width() || y >= grabbed.Height()) return;
    w_.SH_01.SetColor(grabbed.PixelColor(x, y));
}

void CaptureWorkflow::IM_originalClick() {
    if (state_.pick == ColorPick::None) return;
    ui::ColorButton& button = state_.pick == ColorPick::Inner ? w_.CB_inner : w_.CB_outer;
    // Takes the colour of the swatch, set by the last mouse move over the picture, instead of
    // reading the pixel again.
    button.SetActiveColor(w_.SH_01.BackgroundColor());
    w_.PA_color.Hide();
    w_.IM_original.SetCursor(nullptr);
    w_.CB_hotkey.SetEnabled(true);
    w_.BT_Activate.SetEnabled(true);
    w_.BT_capture.SetEnabled(true);
    w_.PC_01.SetActivePage(0);
    // The page must be shown before the button can take the focus. The pick itself ends last,
    // after the controls are back.
    if (button.CanFocus()) button.SetFocus();
    SetPick(ColorPick::None);
}

void CaptureWorkflow::ColorButtonBeforeDropDown() {
    // Taking the focus from the name box makes it load its configuration now, before the drop-down
    // opens, rather than over a colour chosen in it.
    if (w_.CB_config.Focused() && w_.CB_border.CanFocus()) w_.CB_border.SetFocus();
}

}  // namespace app
