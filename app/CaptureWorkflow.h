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

    void StartPick(int mode);
    void IM_originalMouseMove(int x, int y);
    void IM_originalClick();
    void ColorButtonBeforeDropDown();

    // The image of the last successful run, shown in ImageGIF and saved from there.
    const gif::TGIFImage* ShownImage() const { return shown_.get(); }
    bool Running() const { return running_; }

    void ReleaseHotkey();

private:
    GrabSettings CurrentGrabSettings() const;
    void SetGifDefaults();
    void ShowResult(std::unique_ptr<gif::TGIFImage> image);
    void ClearResult();
    void SavePicture(const std::wstring& name);

    TF_Principal& w_;
    Services& services_;
    std::unique_ptr<HotkeyRegistration> hotkey_;
    std::unique_ptr<gif::TGIFImage> shown_;
    AnimatedView shownView_;
    bool running_ = false;
};

}  // namespace app
