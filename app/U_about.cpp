/*
 * Fills the about box and lets a click on its parts close it. FormShow starts the fader and
 * FormClose stops it, so it does not run on behind a closed box.
 */
#include "app/U_about.h"

#include "app/LogoPanel.h"

namespace app {

TF_About::TF_About(HWND owner)
    : ui::Form("TF_About", "TF_About", "About", 432, 76, {ui::FormBorder::Dialog}, owner) {
    TextFader1.BringToFront();  // inside the frame
    TextFader1.SetColor(ui::colors::White);
    TextFader1.SetLines({kAboutLines.begin(), kAboutLines.end()});
    // The handler goes on the panel and on the listed controls inside it, so a click on one of
    // those closes the box too.
    for (ui::Control* part : std::initializer_list<ui::Control*>{&Panel2, &Panel2.IMcapture, &Panel2.LB_version,
                                                                 &Panel2.Label4, &Panel2.Label7, &Panel2.Image2})
        part->onClick = [this] { IMcaptureClick(); };
    TextFader1.onClick = [this] { TextFader1Click(); };
    onShow = [this] { FormShow(); };
    onClose = [this](ui::CloseAction& action) { FormClose(action); };
}

void TF_About::FormShow() { TextFader1.SetActive(true); }

void TF_About::FormClose(ui::CloseAction&) { TextFader1.SetActive(false); }

}  // namespace app
