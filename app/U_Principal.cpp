/*
 * Builds the main window, finds out which calculator emulator is open and shows its model, and
 * passes capture work on. The constructor fills the controls, creates the workflow and then runs
 * FormCreate, which loads the settings. ProcuraVTI clears the indicator, matches the titles of the
 * open windows and stores the model and window it found. The capture handlers forward to capture_,
 * so it must exist before one of them fires. Closing the window first stops a recording;
 * destroying it writes the settings and releases the hotkey.
 */
#include "app/U_Principal.h"

#include <exception>

#include "app/CaptureWorkflow.h"
#include "app/LogoPanel.h"
#include "app/ProgramNames.h"
#include "app/Services.h"
#include "app/Resources.h"
#include "app/U_Contador.h"
#include "app/U_about.h"
#include "app/Version.h"
#include "app/resources/ResourceIds.h"
#include "core/ChoiceLists.h"
#include "core/Configurations.h"
#include "ui/Application.h"

namespace app {

namespace {

using Model = core::CalculatorModel;

constexpr char kCustomColorsRegKey[] = "Software\\Lumigrab\\ColorPicker";

void DrawPickerGlyph(HDC dc, RECT r, bool enabled) {
    // A cross-hair: pick a colour off the picture.
    ui::UniquePen pen(::CreatePen(PS_SOLID, 1, enabled ? ui::colors::Black : ui::colors::Gray));
    // Declared after the pen, so its destructor runs before the pen is deleted; GDI does not
    // delete a pen that is still selected into a device context.
    ui::SelectGuard select(dc, pen.Get());
    // For a rectangle from 0 to 20 the centre is 10 and the arc's box runs from 6 to 15. The arc's
    // start and end points are equal, which makes it a full circle.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    ::MoveToEx(dc, cx, r.top, nullptr);
    ::LineTo(dc, cx, r.bottom);
    ::MoveToEx(dc, r.left, cy, nullptr);
    ::LineTo(dc, r.right, cy);
    ::Arc(dc, cx - 4, cy - 4, cx + 5, cy + 5, 0, 0, 0, 0);
}

void DrawFolderGlyph(HDC dc, RECT r, bool enabled) {
    const ui::Color body = enabled ? RGB(230, 190, 80) : ui::colors::Silver;
    ui::UniqueBrush brush(::CreateSolidBrush(body));
    ui::UniquePen pen(::CreatePen(PS_SOLID, 1, enabled ? RGB(120, 90, 20) : ui::colors::Gray));
    ui::SelectGuard selectBrush(dc, brush.Get());
    ui::SelectGuard selectPen(dc, pen.Get());
    // The tab starts at top and is 3 high, and the body starts at top + 2, so the two overlap by
    // one row and no gap shows between them.
    const int top = r.top + 3;
    ::Rectangle(dc, r.left, top, r.left + 6, top + 3);
    ::Rectangle(dc, r.left, top + 2, r.right, r.bottom - 1);
}

}  // namespace

// The pages and the three picture buttons are set here because they need an AddPage result or a
// glyph function. Members are built in the order of the class declaration, not of this list.
TF_Principal::TF_Principal(WindowsList& windowsList, core::SettingsStore& settings)
    : ui::Form("TF_Principal", "TF_Principal", kMainWindowTitle, 495, 422),
      TS_config(PC_01.AddPage("TS_config", "Configuration")),
      ts_Capture(PC_01.AddPage("ts_Capture", "Capture")),
      SB_inner(PA_Principal, "SB_inner", {209, 88, 21, 21}, DrawPickerGlyph),
      SB_outer(PA_Principal, "SB_outer", {309, 88, 21, 21}, DrawPickerGlyph),
      SB_arquivo(PA_Principal, "SB_arquivo", {337, 345, 21, 21}, DrawFolderGlyph),
      windowsList_(windowsList),
      settings_(settings) {
    PopupMenu1.Add("About1", "About", [this] { About1Click(); });
    PopupMenu1.Add("N1", "-");
    PopupMenu1.Add("Exit1", "Exit", [this] { Exit1Click(); });
    SetPopupMenu(&PopupMenu1);
    PA_Principal.SetPopupMenu(&PopupMenu1);
    Panel7.SetPopupMenu(&PopupMenu1);

    // Both colour buttons share the picker's custom colours, kept per user.
    CB_inner.SetRegKey(kCustomColorsRegKey);
    CB_outer.SetRegKey(kCustomColorsRegKey);

    SD_01.filter = "GIF Files|*.gif";
    SD_01.overwritePrompt = false;

    SetUpModelIndicator();
    SetUpConfigurationPage();
    SetUpCapturePage();
    ConnectConfigurationHandlers();
    SetUpCaptureWorkflow();
    PC_01.SetTabWidth(160);

    onClose = [this](ui::CloseAction& action) { FormClose(action); };
    onDestroy = [this] { FormDestroy(); };
    // Called directly and last, when the lists are filled and capture_ exists.
    FormCreate();
}

void TF_Principal::SetUpModelIndicator() {
    // Six picture pairs serve eight labels, because the TI-83 Plus and TI-92 Plus share the
    // pictures of the TI-83 and TI-92. Auto size is off for the TI-92 pair alone.
    const struct {
        ui::Picture& coloured;
        ui::Picture& dimmed;
        int colouredId, dimmedId;
        bool autoSize;
    } pairs[] = {
        {IMG_TI82_N, IMG_TI82_D, IDR_TI82_N, IDR_TI82_D, true}, {IMG_TI83_N, IMG_TI83_D, IDR_TI83_N, IDR_TI83_D, true},
        {IMG_TI85_N, IMG_TI85_D, IDR_TI85_N, IDR_TI85_D, true}, {IMG_TI86_N, IMG_TI86_D, IDR_TI86_N, IDR_TI86_D, true},
        {IMG_TI89_N, IMG_TI89_D, IDR_TI89_N, IDR_TI89_D, true}, {IMG_TI92_N, IMG_TI92_D, IDR_TI92_N, IDR_TI92_D, false},
    };
    for (const auto& pair : pairs) {
        pair.coloured.SetAutoSize(pair.autoSize);
        pair.dimmed.SetAutoSize(pair.autoSize);
        pair.coloured.SetBitmap(LoadJpegResource(pair.colouredId));
        pair.dimmed.SetBitmap(LoadJpegResource(pair.dimmedId));
        pair.dimmed.BringToFront();  // the dimmed picture covers the coloured one
    }
    for (ui::Label* label : {&LB_TI82, &LB_TI83, &LB_TI83P, &LB_TI85, &LB_TI86, &LB_TI89, &LB_TI92, &LB_TI92P}) {
        label->SetFont({"Arial", -11, true, ui::colors::Silver});
        label->SetAlignment(ui::Alignment::Center);
    }
    DesabilitaCalcs();
}

void TF_Principal::SetUpConfigurationPage() {
    LB_changed.SetFont({"Verdana", -9, false, ui::colors::Navy});
    LB_changed.Hide();
    CB_config.AddItem(core::kBuiltInConfigName);
    CB_border.SetItems({"WITHOUT", "1 BORDER", "2 BORDERS"});
    CB_palette.SetItems(core::TextsOf(core::kPaletteItems));
    CB_dith.SetItems(core::TextsOf(core::kDitheringItems));
    CB_type.SetItems(core::TextsOf(core::kCaptureTypeItems));
    Label15.SetTextColor(ui::colors::Navy);
}

void TF_Principal::SetUpCapturePage() {
    CB_hotkey.SetItems({"PrintScreen", "NumLock"});
    CB_hotkey.SetText("PrintScreen");
    PA_color.Hide();
    IM_original.SetAutoSize(true);
    IM_original.SetCentered(true);
    PA_im_saved.Hide();
    TF_im_saved.SetTextColor(ui::colors::Navy);
    TF_im_saved.SetLineDelay(200);
    TF_im_saved.SetLines({"Image not saved!", ""});
    ImageGIF.SetAutoSize(true);
    ImageGIF.SetCentered(true);
}

void TF_Principal::FormCreate() {
    HotkeyId = 0;
    ConfigLoaderSuppressed = false;
    ReadStartupSettings();
    PC_01.SetActivePage(0);
    // Called by hand after the settings are read, without waiting for the name box to lose the
    // focus.
    CB_configExit();
}

// The close action is left as it came, so this handler does not cancel the close.
void TF_Principal::FormClose(ui::CloseAction&) {
    // An animation in progress: the button stops it, and the run finishes and saves.
    if (capture_->State().phase == CapturePhase::Recording) BT_capture.Click();
}

void TF_Principal::FormDestroy() {
    // A settings file that cannot be written is reported, but the hotkey is still released.
    std::exception_ptr writeFailure;
    try {
        WriteExitSettings();
    } catch (...) {
        writeFailure = std::current_exception();
    }
    if (HotkeyId != 0) capture_->ReleaseHotkey();
    if (writeFailure) std::rethrow_exception(writeFailure);
}

// Defined here because the header only declares SystemServices and CaptureWorkflow, and unique_ptr
// needs the full types to delete them.
TF_Principal::~TF_Principal() = default;

void TF_Principal::SetUpCaptureWorkflow() {
    systemServices_ = std::make_unique<SystemServices>();
    SetServices(systemServices_->Get());
    onHotkey = [this](int id) { capture_->HotkeyPressed(id); };
    BT_Activate.onClick = [this] { BT_ActivateClick(); };
    BT_capture.onClick = [this] { BT_captureClick(); };
    ED_target.onExit = [this] { ED_targetExit(); };
    SB_arquivo.onClick = [this] { SB_arquivoClick(); };
    ImageGIF.onDblClick = [this] { ImageGIFDblClick(); };
    SB_inner.onClick = [this] { SB_innerClick(); };
    SB_outer.onClick = [this] { SB_outerClick(); };
    IM_original.onMouseMove = [this](int x, int y) { IM_originalMouseMove(x, y); };
    IM_original.onClick = [this] { IM_originalClick(); };
    CB_inner.onBeforeDropDown = [this] { CB_innerBeforeDropDown(); };
    CB_outer.onBeforeDropDown = [this] { CB_outerBeforeDropDown(); };
}

// A second call destroys the earlier workflow together with its state. The handlers capture the
// form and not the workflow, so they reach the new one without being connected again.
void TF_Principal::SetServices(Services& services) { capture_ = std::make_unique<CaptureWorkflow>(*this, services); }
void TF_Principal::BT_ActivateClick() { capture_->BT_ActivateClick(); }
void TF_Principal::BT_captureClick() { capture_->BT_captureClick(); }
bool TF_Principal::CapturaImagens() { return capture_->CapturaImagens(); }
void TF_Principal::WaitWithMessages(int ms) { capture_->WaitWithMessages(ms); }
void TF_Principal::SalvarImagens() { capture_->SalvarImagens(); }
void TF_Principal::SomInicio() { capture_->SomInicio(); }
void TF_Principal::SomFim() { capture_->SomFim(); }
void TF_Principal::ED_targetExit() { capture_->ED_targetExit(); }
void TF_Principal::SB_arquivoClick() { capture_->SB_arquivoClick(); }
void TF_Principal::SB_innerClick() { capture_->StartPick(ColorPick::Inner); }
void TF_Principal::SB_outerClick() { capture_->StartPick(ColorPick::Outer); }
void TF_Principal::IM_originalMouseMove(int x, int y) { capture_->IM_originalMouseMove(x, y); }
void TF_Principal::IM_originalClick() { capture_->IM_originalClick(); }
void TF_Principal::CB_innerBeforeDropDown() { capture_->ColorButtonBeforeDropDown(); }
void TF_Principal::CB_outerBeforeDropDown() { capture_->ColorButtonBeforeDropDown(); }

void TF_Principal::About1Click() {
    // Does nothing until SetAboutBox has supplied a box.
    if (aboutBox_) aboutBox_->ShowModal();
}

// Maps a model to its own label and to the dimmed picture that covers the coloured one. TI83 and
// TI83Plus differ in the label but share the picture, as do TI92 and TI92Plus. None gives two null
// pointers.
ModelIndicatorItem TF_Principal::IndicatorItem(Model model) {
    switch (model) {
    case Model::TI82: return {model, &LB_TI82, &IMG_TI82_D};
    case Model::TI83: return {model, &LB_TI83, &IMG_TI83_D};
    case Model::TI83Plus: return {model, &LB_TI83P, &IMG_TI83_D};
    case Model::TI85: return {model, &LB_TI85, &IMG_TI85_D};
    case Model::TI86: return {model, &LB_TI86, &IMG_TI86_D};
    case Model::TI89: return {model, &LB_TI89, &IMG_TI89_D};
    case Model::TI92: return {model, &LB_TI92, &IMG_TI92_D};
    case Model::TI92Plus: return {model, &LB_TI92P, &IMG_TI92_D};
    case Model::None: break;
    }
    return {model, nullptr, nullptr};
}

void TF_Principal::DesabilitaCalcs() {
    // kAllModels must not contain None, since the loop uses both pointers without a check. Shared
    // pictures are shown twice, which changes nothing.
    for (Model model : core::kAllModels) {
        const ModelIndicatorItem item = IndicatorItem(model);
        item.dimmed->Show();
        item.label->SetTextColor(ui::colors::Silver);
        item.label->SetColor(ui::colors::White);
    }
    calculatorModel_ = Model::None;
}

// Expects DesabilitaCalcs to have run, since it does not clear a model lit earlier. For TI83Plus
// it hides IMG_TI83_D and marks LB_TI83P, while LB_TI83 stays silver. For None it returns with
// nothing changed.
void TF_Principal::Highlight(Model model) {
    const ModelIndicatorItem item = IndicatorItem(model);
    if (!item.label) return;
    item.dimmed->Hide();
    item.label->SetTextColor(ui::colors::Black);
    item.label->SetColor(ui::colors::Silver);
    calculatorModel_ = model;
}

void TF_Principal::ProcuraVTI() {
    // Clearing first means that an emulator closed since the last activation leaves no model lit.
    DesabilitaCalcs();
    windowsList_.Refresh();
    const auto& entries = windowsList_.Entries();
    std::vector<std::string> titles;
    titles.reserve(entries.size());
    // The titles keep the order of the entries, so the index that DetectEmulator returns fits both
    // lists.
    for (const auto& entry : entries) titles.push_back(entry.title);
    const core::Detection found = core::DetectEmulator(titles);
    if (!found.index) {
        // The model is already None from the reset above; clearing the window keeps the two in
        // step.
        emulatorWindow_ = nullptr;
        return;
    }
    // The window is looked up again by its title instead of being taken from the entry. When two
    // windows have the same title, the one that FindByTitle returns counts.
    emulatorWindow_ = windowsList_.FindByTitle(entries[*found.index].title);
    Highlight(found.model);
}

}  // namespace app
