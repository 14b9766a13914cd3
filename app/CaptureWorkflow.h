#pragma once
// The capture workflow of the main window: the hotkey, the capture button, the
// capture run, the saving of the result and the colour sampling. The main
// window's handlers call into it; it reaches the platform only through Services.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "app/FrameLoop.h"
#include "app/Hotkey.h"
#include "app/Services.h"
#include "gif/GIFImage.h"
#include "gif/Renderer.h"
#include "ui/Application.h"
#include "ui/Controls.h"

namespace app {

class TF_Principal;

// Shows a GIF image in a picture control, stepping through its frames on a timer.
class AnimatedView {
public:
    explicit AnimatedView(ui::Picture& picture) : picture_(picture) {}
    // The image must stay alive and unchanged while it is shown.
    void Show(const gif::TGIFImage* image);

private:
    void Step();
    ui::Picture& picture_;
    std::unique_ptr<gif::TGIFRenderer> renderer_;
    ui::Timer timer_;
};

// What the capture is doing. A capture is under way from the press that starts it
// (questions included) to its end; an animation records until a stop is asked.
enum class CapturePhase { Idle, Capturing, Recording, Stopping };
// The colour a click on the grabbed picture will set, if a pick is on.
enum class ColorPick { None = 0, Inner = 1, Outer = 2 };

struct CaptureState {
    CapturePhase phase = CapturePhase::Idle;
    ColorPick pick = ColorPick::None;
    bool captureStarted = false;  // a picture to pick from may have been grabbed
};

class CaptureWorkflow {
public:
    CaptureWorkflow(TF_Principal& window, Services& services);

    void SomInicio();
    void SomFim();

    void BT_ActivateClick();
    void HotkeyPressed(int id);
    void BT_captureClick();
    bool CapturaImagens();
    void WaitWithMessages(int ms);

    void SalvarImagens();
    void ED_targetExit();
    void SB_arquivoClick();

    void StartPick(ColorPick pick);
    void IM_originalMouseMove(int x, int y);
    void IM_originalClick();
    void ColorButtonBeforeDropDown();

    // The image of the last successful run, shown in ImageGIF and saved from there.
    const gif::TGIFImage* ShownImage() const { return shown_.get(); }

    const CaptureState& State() const { return state_; }
    // Puts the workflow in a state, shown on the controls: the capture button's
    // caption and mark, the page control's pick mark, the preview's "nothing yet" mark.
    void SetState(const CaptureState& state);

    void ReleaseHotkey();

private:
    GrabSettings CurrentGrabSettings() const;
    gif::ReductionSettings RecordingReduction();
    void SetPhase(CapturePhase phase);
    void SetPick(ColorPick pick);
    void ShowState();
    void ShowResult(std::unique_ptr<gif::TGIFImage> image);
    void ClearResult();
    void SavePicture(const std::wstring& name);

    TF_Principal& w_;
    Services& services_;
    std::unique_ptr<HotkeyRegistration> hotkey_;
    std::unique_ptr<gif::TGIFImage> shown_;
    AnimatedView shownView_;
    CaptureState state_;
    std::optional<core::GrabLoss> lost_;       // what ended the last run's recording early
    std::optional<std::string> savedAs_;       // where the last save wrote
    gif::ReductionSettings reduction_ = gif::DefaultReduction;  // what the lists last chose
};

}  // namespace app
