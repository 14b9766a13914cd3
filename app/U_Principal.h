/*
 * Declares the main window with its controls as public members, so that code given a reference to
 * the form can work on them directly. Members are built in declaration order: a parent must stand
 * above its children, and PC_01 above the two pages it supplies. Detection stores its result in
 * calculatorModel_ and emulatorWindow_, which other code reads through the accessors. The capture
 * methods hand over to the workflow in capture_, which works with the platform services passed to
 * SetServices. Moving a member changes the order of construction and destruction, so check what
 * depends on it first.
 */
#pragma once
// The main window: the logo panel, the model indicator and the two pages.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/Configurations.h"
#include "app/LogoPanel.h"
#include "app/WindowsList.h"
#include "core/CalculatorModel.h"
#include "core/CaptureRules.h"
#include "core/Configurations.h"
#include "core/IniFile.h"
#include "ui/ColorButton.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/Form.h"
#include "ui/Menu.h"
#include "ui/LookupComboBox.h"
#include "ui/PageControl.h"
#include "ui/SpinEdit.h"
#include "ui/TextFader.h"

namespace app {

// Declarations are enough here, because the class holds these types only through pointers and
// references; the .cpp file includes the full types.
class TF_About;
class TF_Contador;
class CaptureWorkflow;
class SystemServices;
struct Services;

// One model of the indicator: its label and the picture pair it shares.
struct ModelIndicatorItem {
    core::CalculatorModel model;
    // Null, like dimmed, when the model is None.
    ui::Label* label;
    // The picture in front; hiding it uncovers the coloured one below.
    ui::Picture* dimmed;
};

// The window keeps references to the windows list and the settings store it is given, so both must
// outlive it.
class TF_Principal : public ui::Form {
public:
    TF_Principal(WindowsList& windowsList, core::SettingsStore& settings);
    ~TF_Principal() override;

    // The box is not owned and must live as long as it can be opened from the menu. The pointer is
    // null until this is called.
    void SetAboutBox(TF_About* about) { aboutBox_ = about; }
    // The counter is not owned either, and CounterWindow returns null until this is called.
    void SetCounterWindow(TF_Contador* counter) { counter_ = counter; }

    // Emulator detection, run on every activation of the program.
    void ProcuraVTI();
    // Dims every model and sets the current one to None, but leaves emulatorWindow_ as it was;
    // ProcuraVTI sets that one itself.
    void DesabilitaCalcs();
    core::CalculatorModel CalculatorModel() const { return calculatorModel_; }
    // The window found by the last detection, or null if there was none. It may have been closed
    // since, so a value other than null does not prove that it still exists.
    HWND EmulatorWindow() const { return emulatorWindow_; }

    void ApplicationEvents1Activate() { ProcuraVTI(); }
    void About1Click();
    void Exit1Click() { Close(); }
    void FormCreate();
    void FormClose(ui::CloseAction& action);
    // Throws if the settings cannot be written, but only after the hotkey has been released.
    void FormDestroy();

    // Named configurations, the settings file and the change mark (Configurations.cpp).
    void ReadStartupSettings();
    void WriteExitSettings();
    void ReadConfigSection(const std::string& name);
    void ApplyBuiltInConfig();
    void WriteConfigSection(const std::string& name);
    void WriteConfigNames();
    void CB_configEnter();
    void CB_configExit();
    void CB_configKeyPress(char& key);
    void BT_saveClick();
    void BT_deleteClick();
    void CB_borderChange();
    void CB_typeChange();
    bool PC_01Changing();
    void PC_01Change();
    // Shows the mark without comparing the new colour with the saved one.
    void CB_innerClick() { ShowChangeMark(); }
    void CB_outerClick() { ShowChangeMark(); }
    // The "config changed" label; a colour pick shows it when it starts.
    void ShowChangeMark() { LB_changed.Show(); }
    // Reads the label itself instead of a separate flag, so hiding LB_changed also clears the
    // changed state.
    bool ConfigChanged() const { return LB_changed.Visible(); }

    // Capture workflow: hotkey, capture run, saving and colour sampling (CaptureWorkflow).
    // Tests hand in fakes of the platform services; the program uses the real ones.
    void SetServices(Services& services);
    // The constructor creates the workflow, so this is valid from then on. A later call of
    // SetServices destroys that workflow, so do not keep the reference across one.
    CaptureWorkflow& Capture() { return *capture_; }
    TF_About* AboutBox() const { return aboutBox_; }
    TF_Contador* CounterWindow() const { return counter_; }
    void BT_ActivateClick();
    void BT_captureClick();
    bool CapturaImagens();
    void WaitWithMessages(int ms);
    void SalvarImagens();
    void SomInicio();
    void SomFim();
    void ED_targetExit();
    void SB_arquivoClick();
    void ImageGIFDblClick() { SalvarImagens(); }
    void SB_innerClick();
    void SB_outerClick();
    void IM_originalMouseMove(int x, int y);
    void IM_originalClick();
    void CB_innerBeforeDropDown();
    void CB_outerBeforeDropDown();

    // 0 means that no hotkey is registered; FormDestroy releases one only when this is not 0.
    std::uint32_t HotkeyId = 0;
    int FrameLimit = core::kDefaultFrameLimit;
    bool ConfigLoaderSuppressed = false;

    // Panel7 and PA_Principal are given its address. It is declared before them and so is
    // destroyed after them.
    ui::PopupMenu PopupMenu1;
    ui::SaveDialog SD_01;

    LogoPanel Panel2{*this};

    // The model indicator.
    ui::Panel Panel7{*this, "Panel7", {0, 76, 121, 345}, ui::BevelKind::None, ui::colors::White};
    // The two pictures of a pair have the same rectangle, so the one in front fully covers the
    // other. Move or resize both together.
    ui::Picture IMG_TI82_N{Panel7, "IMG_TI82_N", {8, 5, 40, 50}};
    ui::Picture IMG_TI82_D{Panel7, "IMG_TI82_D", {8, 5, 40, 50}};
    ui::Picture IMG_TI83_N{Panel7, "IMG_TI83_N", {8, 62, 40, 50}};
    ui::Picture IMG_TI83_D{Panel7, "IMG_TI83_D", {8, 62, 40, 50}};
    ui::Picture IMG_TI85_N{Panel7, "IMG_TI85_N", {8, 121, 40, 50}};
    ui::Picture IMG_TI85_D{Panel7, "IMG_TI85_D", {8, 121, 40, 50}};
    ui::Picture IMG_TI86_N{Panel7, "IMG_TI86_N", {8, 179, 40, 50}};
    ui::Picture IMG_TI86_D{Panel7, "IMG_TI86_D", {8, 179, 40, 50}};
    ui::Picture IMG_TI89_N{Panel7, "IMG_TI89_N", {8, 235, 40, 50}};
    ui::Picture IMG_TI89_D{Panel7, "IMG_TI89_D", {8, 235, 40, 50}};
    // This pair is wider than the others, 58 by 45 against 40 by 50. It starts at x 1 and so ends
    // at 59, just short of the labels at 62.
    ui::Picture IMG_TI92_N{Panel7, "IMG_TI92_N", {1, 291, 58, 45}};
    ui::Picture IMG_TI92_D{Panel7, "IMG_TI92_D", {1, 291, 58, 45}};
    ui::Label LB_TI82{Panel7, "LB_TI82", {62, 21, 57, 15}, "TI-82"};
    ui::Label LB_TI83{Panel7, "LB_TI83", {62, 71, 57, 15}, "TI-83"};
    // Has no picture of its own; it stands 16 pixels below the TI-83 label, beside the picture
    // they share.
    ui::Label LB_TI83P{Panel7, "LB_TI83P", {62, 87, 57, 15}, "TI-83 Plus"};
    ui::Label LB_TI85{Panel7, "LB_TI85", {62, 137, 57, 15}, "TI-85"};
    ui::Label LB_TI86{Panel7, "LB_TI86", {62, 195, 57, 15}, "TI-86"};
    ui::Label LB_TI89{Panel7, "LB_TI89", {62, 251, 57, 15}, "TI-89"};
    ui::Label LB_TI92{Panel7, "LB_TI92", {62, 301, 57, 15}, "TI-92"};
    ui::Label LB_TI92P{Panel7, "LB_TI92P", {62, 317, 57, 15}, "TI-92 Plus"};

    // Must stay above TS_config and ts_Capture, which the constructor binds to the pages that
    // AddPage returns.
    ui::PageControl PC_01{*this, "PC_01", {122, 0, 373, 423}};
    ui::TabSheet& TS_config;
    ui::TabSheet& ts_Capture;

    // Page "Configuration".
    ui::Panel PA_Principal{TS_config, "PA_Principal", {0, 0, 365, 395}, ui::BevelKind::Lowered};
    ui::CaptionBar NLB_config{PA_Principal, "NLB_config", {1, 1, 363, 20}, "Configuration"};
    ui::Label Label1{PA_Principal, "Label1", {8, 26, 245, 13}, "Name"};
    ui::Label LB_changed{PA_Principal, "LB_changed", {256, 25, 75, 12}, "config changed"};
    ui::LookupComboBox CB_config{PA_Principal, "CB_config", {8, 40, 223, 21}, 8};
    ui::Button BT_save{PA_Principal, "BT_save", {232, 40, 62, 21}, "Save"};
    ui::Button BT_delete{PA_Principal, "BT_delete", {296, 40, 62, 21}, "Delete"};
    ui::Bevel Bevel2{PA_Principal, "Bevel2", {1, 67, 362, 13}};
    ui::Label Label6{PA_Principal, "Label6", {8, 74, 129, 13}, "Border"};
    ui::Label Label9{PA_Principal, "Label9", {176, 74, 84, 13}, "Inner"};
    ui::Label Label2{PA_Principal, "Label2", {276, 74, 84, 13}, "Outer"};
    ui::ComboBox CB_border{PA_Principal, "CB_border", {8, 88, 134, 21}, ui::ComboStyle::DropDownList};
    ui::ColorButton CB_inner{PA_Principal, "CB_inner", {176, 88, 33, 21}, ui::colors::White};
    // Has no initialiser here because the constructor passes the glyph function. It starts at x
    // 209, exactly where CB_inner ends: 176 + 33.
    ui::PictureButton SB_inner;
    ui::ColorButton CB_outer{PA_Principal, "CB_outer", {276, 88, 33, 21}, ui::colors::Black};
    ui::PictureButton SB_outer;
    ui::Label Label10{PA_Principal, "Label10", {8, 114, 350, 13}, "Palette"};
    ui::ComboBox CB_palette{PA_Principal, "CB_palette", {8, 128, 350, 21}, ui::ComboStyle::DropDownList};
    ui::Label Label11{PA_Principal, "Label11", {8, 154, 350, 13}, "Dithering"};
    ui::ComboBox CB_dith{PA_Principal, "CB_dith", {8, 168, 350, 21}, ui::ComboStyle::DropDownList};
    ui::Label LB_contrast{PA_Principal, "LB_contrast", {8, 194, 84, 13}, "Contrast"};
    ui::Label LB_Lightness{PA_Principal, "LB_Lightness", {99, 194, 53, 13}, "Lightness"};
    ui::Label Label5{PA_Principal, "Label5", {190, 194, 54, 13}, "Darkness"};
    ui::Label LB_Noise{PA_Principal, "LB_Noise", {281, 194, 31, 13}, "Noise"};
    ui::SpinEdit SE_contrast{PA_Principal, "SE_contrast", {8, 208, 62, 21}, -5000, 5000, 50, 0};
    ui::SpinEdit SE_Lightness{PA_Principal, "SE_Lightness", {99, 208, 62, 21}, -5000, 5000, 50, 0};
    ui::SpinEdit SE_Darkness{PA_Principal, "SE_Darkness", {190, 208, 62, 21}, -5000, 5000, 50, 0};
    ui::SpinEdit SE_Noise{PA_Principal, "SE_Noise", {281, 208, 62, 21}, 0, 300, 10, 0};
    ui::CheckBox CB_Invert{PA_Principal, "CB_Invert", {8, 234, 313, 17}, "Invert"};
    ui::Bevel Bevel1{PA_Principal, "Bevel1", {0, 255, 362, 13}};
    ui::Label Label12{PA_Principal, "Label12", {8, 262, 136, 13}, "Capture Type"};
    ui::Label Label13{PA_Principal, "Label13", {152, 262, 107, 13}, "Capture Interval"};
    ui::Label Label14{PA_Principal, "Label14", {261, 262, 97, 13}, "GIF Interval"};
    ui::ComboBox CB_type{PA_Principal, "CB_type", {8, 276, 111, 21}, ui::ComboStyle::DropDownList};
    ui::SpinEdit RX_int_cap{PA_Principal, "RX_int_cap", {152, 276, 71, 21}, 10, 10000, 10, 10};
    ui::SpinEdit RX_int_gif{PA_Principal, "RX_int_gif", {261, 276, 71, 21}, 100, 30000, 10, 100};
    ui::Label Label15{PA_Principal, "Label15", {333, 280, 17, 13}, "ms"};
    ui::CaptionBar NLB_target{PA_Principal, "NLB_target", {1, 305, 363, 20}, "Target"};
    ui::Label Label3{PA_Principal, "Label3", {8, 331, 350, 13}, "Filename"};
    ui::Edit ED_target{PA_Principal, "ED_target", {8, 345, 328, 21}};
    ui::PictureButton SB_arquivo;
    ui::CheckBox CB_autoname{PA_Principal, "CB_autoname", {8, 371, 345, 17}, "Use auto file name"};

    // Page "Capture".
    ui::Panel PA_capture{ts_Capture, "PA_capture", {0, 0, 365, 395}, ui::BevelKind::Lowered};
    ui::CaptionBar NLB_screenshots{PA_capture, "NLB_screenshots", {1, 1, 363, 20}, "Screenshots"};
    ui::Label Label8{PA_capture, "Label8", {8, 26, 40, 13}, "Hotkey"};
    // A DropDown box also takes typed text, unlike the DropDownList boxes of the other page, so
    // its text need not be one of the listed names.
    ui::ComboBox CB_hotkey{PA_capture, "CB_hotkey", {8, 40, 122, 21}, ui::ComboStyle::DropDown};
    ui::Button BT_Activate{PA_capture, "BT_Activate", {131, 40, 110, 21}, "Activate"};
    ui::Button BT_capture{PA_capture, "BT_capture", {248, 40, 110, 21}, "Capture"};
    ui::CaptionBar NLB_imageVTI{PA_capture, "NLB_imageVTI", {1, 72, 363, 20}, "Image from VTI"};
    // While shown, it covers the right part of the NLB_imageVTI bar, from x 179 to 362 of a bar
    // that ends at 364. SetUpCapturePage hides it at the start.
    ui::Panel PA_color{PA_capture, "PA_color", {179, 73, 183, 18}, ui::BevelKind::Lowered};
    ui::Label LB_color{PA_color, "LB_color", {4, 2, 40, 13}, "Color"};
    ui::Panel SH_01{PA_color, "SH_01", {66, 1, 117, 16}, ui::BevelKind::None, ui::colors::White};
    ui::ScrollBox SBOX_imageVTI{PA_capture, "SBOX_imageVTI", {0, 91, 364, 142}};
    // SetUpCapturePage turns auto size on, so the picture takes the size of its bitmap and the
    // scroll box gives access to one larger than 364 by 142.
    ui::Picture IM_original{SBOX_imageVTI, "IM_original", {0, 0, core::kPreviewWidth, core::kPreviewHeight}};
    ui::CaptionBar NLB_Adjust{PA_capture, "NLB_Adjust", {1, 233, 363, 20}, "Adjusted Image"};
    // Lies over the right end of the NLB_Adjust bar in the same way and also starts hidden.
    ui::Panel PA_im_saved{PA_capture, "PA_im_saved", {229, 234, 133, 18}, ui::BevelKind::Lowered};
    ui::TextFader TF_im_saved{PA_im_saved, "TF_im_saved", {4, 1, 122, 15}};
    ui::ScrollBox SBOX_ajusted{PA_capture, "SBOX_ajusted", {0, 252, 364, 142}};
    ui::Picture ImageGIF{SBOX_ajusted, "ImageGIF", {0, 0, core::kPreviewWidth, core::kPreviewHeight}};

private:
    void SetUpModelIndicator();
    void SetUpConfigurationPage();
    void SetUpCapturePage();
    // Must run before FormCreate and before any capture method, since it creates capture_.
    void SetUpCaptureWorkflow();
    void Highlight(core::CalculatorModel model);
    ModelIndicatorItem IndicatorItem(core::CalculatorModel model);
    void ConnectConfigurationHandlers();
    void PruneConfigList(core::IniFile& ini);

    WindowsList& windowsList_;
    TF_About* aboutBox_ = nullptr;
    TF_Contador* counter_ = nullptr;
    // DesabilitaCalcs and Highlight set it together with the pictures and label colours, so it
    // agrees with what the indicator shows.
    core::CalculatorModel calculatorModel_ = core::CalculatorModel::None;
    // Can be null even while a model is lit, if the window went away between the listing and the
    // search by title.
    HWND emulatorWindow_ = nullptr;

    core::SettingsStore& settings_;
    std::string nameOnEntry_;  // the name box's text when it last took the focus
    ConfigurationPage configPage_{*this};  // after the controls it reads
    // Declared before capture_ so that it is destroyed after it, because the workflow is given
    // references to these services. Keep the two in this order.
    std::unique_ptr<SystemServices> systemServices_;
    std::unique_ptr<CaptureWorkflow> capture_;
};

}  // namespace app
