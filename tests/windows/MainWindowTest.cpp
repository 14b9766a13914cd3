// The main window as laid out, the model indicator, detection on activation, the
// popup menu and the about box, with the windows made in this test program.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <memory>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "app/CaptureWorkflow.h"
#include "app/U_Contador.h"
#include "app/U_Principal.h"
#include "app/U_about.h"
#include "app/Version.h"
#include "core/MemorySettingsStore.h"
#include "gfx/Bmp.h"
#include "ui/DibDraw.h"
#include "ui/SpinEdit.h"
#include "tests/windows/ChildProcess.h"
#include "tests/windows/ProgramForms.h"
#include "tests/windows/TestDoubles.h"
#include "ui/Application.h"

namespace {

using Model = core::CalculatorModel;

using wintest::FakeWindowsList;

// Made-up handles to be told apart by value: 0 gives 0x1000 and 1 gives 0x1001. The base keeps
// even the first from being null, which the tests read as no emulator window.
HWND FakeHandle(int n) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1000 + n)); }

// Fixture of the tests that need the program's forms. GoogleTest constructs it anew for each test,
// so handlers replaced and entries set through its members belong to that test. The base is
// inherited as protected, which still lets the test bodies, being derived classes, use its members
// directly.
class MainWindow : public ::testing::Test, protected wintest::ProgramForms {
protected:
    MainWindow() : ProgramForms("LumigrabTest") {}
};

// One expected control: the bounds count from the client area of the direct parent, not from the
// main window.
struct Placement {
    const char* name;
    const char* parent;
    ui::Bounds bounds;
    const char* text;  // null: not checked
};

// To place a row in the window, add up the parents' corners: LB_TI89 lies at 62, 251 in Panel7,
// which starts at 0, 76, so it appears at 62, 327. ScreenshotsOfBothPagesAndTheAboutBox samples a
// pixel just inside that corner, so moving the label means changing both places.
const Placement kLayout[] = {
    {"Panel2", "TF_Principal", {0, 0, 122, 76}, nullptr},
    {"IMcapture", "Panel2", {2, 2, 119, 33}, nullptr},
    {"LB_version", "Panel2", {66, 31, 47, 12}, "Version " LUMIGRAB_VERSION},
    {"Label4", "Panel2", {4, 49, 47, 12}, "Created by"},
    {"Label7", "Panel2", {4, 61, 86, 12}, "Lumigrab developers"},
    {"Image2", "Panel2", {93, 55, 23, 15}, nullptr},
    {"Panel7", "TF_Principal", {0, 76, 121, 345}, nullptr},
    {"LB_TI82", "Panel7", {62, 21, 57, 15}, "TI-82"},
    {"LB_TI83", "Panel7", {62, 71, 57, 15}, "TI-83"},
    {"LB_TI83P", "Panel7", {62, 87, 57, 15}, "TI-83 Plus"},
    {"LB_TI85", "Panel7", {62, 137, 57, 15}, "TI-85"},
    {"LB_TI86", "Panel7", {62, 195, 57, 15}, "TI-86"},
    {"LB_TI89", "Panel7", {62, 251, 57, 15}, "TI-89"},
    {"LB_TI92", "Panel7", {62, 301, 57, 15}, "TI-92"},
    {"LB_TI92P", "Panel7", {62, 317, 57, 15}, "TI-92 Plus"},
    {"IMG_TI82_N", "Panel7", {8, 5, 40, 50}, nullptr},
    {"IMG_TI82_D", "Panel7", {8, 5, 40, 50}, nullptr},
    {"IMG_TI83_N", "Panel7", {8, 62, 40, 50}, nullptr},
    {"IMG_TI83_D", "Panel7", {8, 62, 40, 50}, nullptr},
    {"IMG_TI85_N", "Panel7", {8, 121, 40, 50}, nullptr},
    {"IMG_TI85_D", "Panel7", {8, 121, 40, 50}, nullptr},
    {"IMG_TI86_N", "Panel7", {8, 179, 40, 50}, nullptr},
    {"IMG_TI86_D", "Panel7", {8, 179, 40, 50}, nullptr},
    {"IMG_TI89_N", "Panel7", {8, 235, 40, 50}, nullptr},
    {"IMG_TI89_D", "Panel7", {8, 235, 40, 50}, nullptr},
    {"IMG_TI92_N", "Panel7", {1, 291, 58, 45}, nullptr},
    {"IMG_TI92_D", "Panel7", {1, 291, 58, 45}, nullptr},
    {"PC_01", "TF_Principal", {122, 0, 373, 423}, nullptr},
    {"PA_Principal", "TS_config", {0, 0, 365, 395}, nullptr},
    {"NLB_config", "PA_Principal", {1, 1, 363, 20}, "Configuration"},
    {"Label1", "PA_Principal", {8, 26, 245, 13}, "Name"},
    {"LB_changed", "PA_Principal", {256, 25, 75, 12}, "config changed"},
    {"CB_config", "PA_Principal", {8, 40, 223, 21}, "GRAY WITH HIGH CONTRAST"},
    {"BT_save", "PA_Principal", {232, 40, 62, 21}, "Save"},
    {"BT_delete", "PA_Principal", {296, 40, 62, 21}, "Delete"},
    {"Bevel2", "PA_Principal", {1, 67, 362, 13}, nullptr},
    {"Label6", "PA_Principal", {8, 74, 129, 13}, "Border"},
    {"Label9", "PA_Principal", {176, 74, 84, 13}, "Inner"},
    {"Label2", "PA_Principal", {276, 74, 84, 13}, "Outer"},
    {"CB_border", "PA_Principal", {8, 88, 134, 21}, nullptr},
    {"CB_inner", "PA_Principal", {176, 88, 33, 21}, nullptr},
    {"SB_inner", "PA_Principal", {209, 88, 21, 21}, nullptr},
    {"CB_outer", "PA_Principal", {276, 88, 33, 21}, nullptr},
    {"SB_outer", "PA_Principal", {309, 88, 21, 21}, nullptr},
    {"Label10", "PA_Principal", {8, 114, 350, 13}, "Palette"},
    {"CB_palette", "PA_Principal", {8, 128, 350, 21}, nullptr},
    {"Label11", "PA_Principal", {8, 154, 350, 13}, "Dithering"},
    {"CB_dith", "PA_Principal", {8, 168, 350, 21}, nullptr},
    {"LB_contrast", "PA_Principal", {8, 194, 84, 13}, "Contrast"},
    {"LB_Lightness", "PA_Principal", {99, 194, 53, 13}, "Lightness"},
    {"Label5", "PA_Principal", {190, 194, 54, 13}, "Darkness"},
    {"LB_Noise", "PA_Principal", {281, 194, 31, 13}, "Noise"},
    {"SE_contrast", "PA_Principal", {8, 208, 62, 21}, nullptr},
    {"SE_Lightness", "PA_Principal", {99, 208, 62, 21}, nullptr},
    {"SE_Darkness", "PA_Principal", {190, 208, 62, 21}, nullptr},
    {"SE_Noise", "PA_Principal", {281, 208, 62, 21}, nullptr},
    {"CB_Invert", "PA_Principal", {8, 234, 313, 17}, "Invert"},
    {"Bevel1", "PA_Principal", {0, 255, 362, 13}, nullptr},
    {"Label12", "PA_Principal", {8, 262, 136, 13}, "Capture Type"},
    {"Label13", "PA_Principal", {152, 262, 107, 13}, "Capture Interval"},
    {"Label14", "PA_Principal", {261, 262, 97, 13}, "GIF Interval"},
    {"CB_type", "PA_Principal", {8, 276, 111, 21}, nullptr},
    {"RX_int_cap", "PA_Principal", {152, 276, 71, 21}, nullptr},
    {"RX_int_gif", "PA_Principal", {261, 276, 71, 21}, nullptr},
    {"Label15", "PA_Principal", {333, 280, 17, 13}, "ms"},
    {"NLB_target", "PA_Principal", {1, 305, 363, 20}, "Target"},
    {"Label3", "PA_Principal", {8, 331, 350, 13}, "Filename"},
    {"ED_target", "PA_Principal", {8, 345, 328, 21}, ""},
    {"SB_arquivo", "PA_Principal", {337, 345, 21, 21}, nullptr},
    {"CB_autoname", "PA_Principal", {8, 371, 345, 17}, "Use auto file name"},
    {"PA_capture", "ts_Capture", {0, 0, 365, 395}, nullptr},
    {"NLB_screenshots", "PA_capture", {1, 1, 363, 20}, "Screenshots"},
    {"Label8", "PA_capture", {8, 26, 40, 13}, "Hotkey"},
    {"CB_hotkey", "PA_capture", {8, 40, 122, 21}, "PrintScreen"},
    {"BT_Activate", "PA_capture", {131, 40, 110, 21}, "Activate"},
    {"BT_capture", "PA_capture", {248, 40, 110, 21}, "Capture"},
    {"NLB_imageVTI", "PA_capture", {1, 72, 363, 20}, "Image from VTI"},
    {"PA_color", "PA_capture", {179, 73, 183, 18}, nullptr},
    {"LB_color", "PA_color", {4, 2, 40, 13}, "Color"},
    {"SH_01", "PA_color", {66, 1, 117, 16}, nullptr},
    {"SBOX_imageVTI", "PA_capture", {0, 91, 364, 142}, nullptr},
    {"IM_original", "SBOX_imageVTI", {0, 0, 360, 138}, nullptr},
    {"NLB_Adjust", "PA_capture", {1, 233, 363, 20}, "Adjusted Image"},
    {"PA_im_saved", "PA_capture", {229, 234, 133, 18}, nullptr},
    {"TF_im_saved", "PA_im_saved", {4, 1, 122, 15}, nullptr},
    {"SBOX_ajusted", "PA_capture", {0, 252, 364, 142}, nullptr},
    {"ImageGIF", "SBOX_ajusted", {0, 0, 360, 138}, nullptr},
};

TEST_F(MainWindow, EveryControlSitsWhereTheLayoutPutsIt) {
    for (const Placement& p : kLayout) {
        SCOPED_TRACE(p.name);
        ui::Control* control = principal.Find(p.name);
        // Stops here for a missing name, since the lines below follow the pointer.
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name(), p.parent);
        // The parent is checked twice, in the tree of controls and in the tree of real windows,
        // because the two could disagree while the names still fit.
        EXPECT_EQ(::GetParent(control->Handle()), control->Parent()->Handle());
        const ui::Bounds b = control->GetBounds();
        EXPECT_EQ(b, p.bounds) << b.left << "," << b.top << " " << b.width << "x" << b.height;
        // Null skips the check, while an empty string is a real expectation: ED_target has to
        // start out empty.
        if (p.text) {
            EXPECT_EQ(control->Text(), p.text);
        }
    }
}

// Sibling pairs that are meant to overlap: a dimmed picture covering its coloured
// twin, the two pages, a notice panel on its caption bar, caption bars reaching a
// pixel into the scroll box below them, and the version under the logo's edge.
const std::pair<std::string_view, std::string_view> kMeantToOverlap[] = {
    {"IMG_TI82_N", "IMG_TI82_D"},    {"IMG_TI83_N", "IMG_TI83_D"},        {"IMG_TI85_N", "IMG_TI85_D"},
    {"IMG_TI86_N", "IMG_TI86_D"},    {"IMG_TI89_N", "IMG_TI89_D"},        {"IMG_TI92_N", "IMG_TI92_D"},
    {"TS_config", "ts_Capture"},     {"NLB_imageVTI", "PA_color"},        {"NLB_Adjust", "PA_im_saved"},
    {"NLB_imageVTI", "SBOX_imageVTI"}, {"NLB_Adjust", "SBOX_ajusted"},    {"IMcapture", "LB_version"},
};
// The page control reaches a pixel below the window's client area.
constexpr std::string_view kReachesPastItsParent = "PC_01";

// Tells whether an overlap of two siblings is part of the design. A new intended overlap has to be
// added to the pair list, or ControlsLieInsideTheirParentsAndClearOfEachOther fails.
bool MeantToOverlap(const ui::Control& a, const ui::Control& b) {
    // Bevels are lines drawn across the page, under whatever lies on them.
    if (a.Name().starts_with("Bevel") || b.Name().starts_with("Bevel")) return true;
    // Pairs are tried both ways round, because the caller passes siblings in child order, which
    // need not be the order of the list.
    for (const auto& [first, second] : kMeantToOverlap)
        if ((a.Name() == first && b.Name() == second) || (a.Name() == second && b.Name() == first)) return true;
    return false;
}

// Strict comparisons make shared edges count as clear: Panel2 ends at y 76 where Panel7 begins,
// and 76 < 76 is false, so the two do not intersect. Both bounds must be relative to the same
// parent, which holds for siblings.
bool Intersect(const ui::Bounds& a, const ui::Bounds& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

TEST_F(MainWindow, ControlsLieInsideTheirParentsAndClearOfEachOther) {
    // Walks the whole control tree with a stack of its own instead of recursion, starting at the
    // main window. Each control found as a child is pushed and later has its own children checked.
    std::vector<const ui::Control*> parents{&principal};
    while (!parents.empty()) {
        // The reference is to the control, not to the stack's slot, so it stays good after the pop
        // and through the pushes below.
        const ui::Control& parent = *parents.back();
        parents.pop_back();
        RECT client;
        ::GetClientRect(parent.Handle(), &client);
        // A client rectangle starts at 0, 0, so its right and bottom are the width and height the
        // children have to fit into.
        const std::vector<ui::Control*>& children = parent.Children();
        for (std::size_t i = 0; i < children.size(); ++i) {
            const ui::Control& child = *children[i];
            parents.push_back(&child);
            const ui::Bounds b = child.GetBounds();
            // PC_01 starts at 0 and is 423 high in a client area of 422, so it alone is allowed
            // one pixel past the edge.
            const int slack = child.Name() == kReachesPastItsParent ? 1 : 0;
            EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.left + b.width <= client.right + slack &&
                        b.top + b.height <= client.bottom + slack)
                << child.Name() << " sticks out of " << parent.Name();
            // Starting after i compares each pair of siblings once and never a control with
            // itself.
            for (std::size_t j = i + 1; j < children.size(); ++j) {
                if (!MeantToOverlap(child, *children[j])) {
                    EXPECT_FALSE(Intersect(b, children[j]->GetBounds())) << child.Name() << " and " << children[j]->Name();
                }
            }
        }
    }
}

// The Tab key follows the order of the windows: on each page it goes row by row,
// left to right.
TEST_F(MainWindow, TabGoesThroughEachPageInReadingOrder) {
    // A control may carry the tab stop on a window inside it rather than on its own, so its direct
    // children are asked too. Windows nested deeper are not looked at.
    const auto takesTab = [](HWND window) {
        if (::GetWindowLongA(window, GWL_STYLE) & WS_TABSTOP) return true;
        for (HWND inner = ::GetWindow(window, GW_CHILD); inner; inner = ::GetWindow(inner, GW_HWNDNEXT))
            if (::GetWindowLongA(inner, GWL_STYLE) & WS_TABSTOP) return true;
        return false;
    };
    for (ui::Control* page : {static_cast<ui::Control*>(&principal.PA_Principal), static_cast<ui::Control*>(&principal.PA_capture)}) {
        SCOPED_TRACE(page->Name());
        std::vector<std::pair<int, int>> stops;  // top, left
        std::vector<std::string> names;
        // GW_CHILD gives the first child in window order and GW_HWNDNEXT the one after it; this is
        // the order Tab follows, whatever order the controls have in the program's own lists.
        for (HWND w = ::GetWindow(page->Handle(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            if (!takesTab(w)) continue;
            const ui::Control* control = ui::Control::FromHandle(w);
            ASSERT_NE(control, nullptr);
            const ui::Bounds b = control->GetBounds();
            // Top comes first so that pairs compare row by row: (40, 8) < (40, 232) < (88, 8).
            // Controls of one row therefore need exactly the same top; one pixel of difference
            // would put them in separate rows.
            stops.emplace_back(b.top, b.left);
            names.push_back(control->Name());
        }
        // With fewer than two stops the loop below would compare nothing and pass.
        EXPECT_GE(stops.size(), 3u);
        for (std::size_t i = 1; i < stops.size(); ++i) EXPECT_LT(stops[i - 1], stops[i]) << names[i - 1] << " before " << names[i];
    }
}

TEST(Resources, TheManifestCarriesTheProjectVersion) {
    HRSRC found = ::FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // the process manifest
    ASSERT_NE(found, nullptr);
    // The resource is plain bytes with no terminating zero, so the string takes its length from
    // SizeofResource.
    const auto* data = static_cast<const char*>(::LockResource(::LoadResource(nullptr, found)));
    const std::string manifest(data, ::SizeofResource(nullptr, found));
    // The neighbouring literals join into one search text. The closing quote belongs to it, so
    // that a version which merely begins with the expected digits does not match.
    EXPECT_NE(manifest.find(R"(name="Lumigrab.Lumigrab" version=")" LUMIGRAB_VERSION_QUAD "\""), std::string::npos)
        << manifest.substr(0, 300);
}

TEST_F(MainWindow, WindowFrameFontsAndInitialState) {
    principal.Show();
    RECT client;
    ::GetClientRect(principal.Handle(), &client);
    // 495 is the 122 pixels of the left column plus the 373 of the page control.
    EXPECT_EQ(client.right, 495);
    EXPECT_EQ(client.bottom, 422);
    EXPECT_EQ(principal.Text(), "Lumigrab - Version " LUMIGRAB_VERSION);
    const LONG style = ::GetWindowLongA(principal.Handle(), GWL_STYLE);
    // The style shows a window that can be minimized but neither maximized nor resized by its
    // frame, which the fixed layout relies on.
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    RECT outer;
    ::GetWindowRect(principal.Handle(), &outer);
    // Halving whole numbers can lose half a pixel on either side, so the centre may be off by one.
    EXPECT_NEAR((outer.left + outer.right) / 2, ::GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((outer.top + outer.bottom) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 1);

    EXPECT_EQ(principal.PC_01.ActivePageIndex(), 0);
    EXPECT_EQ(principal.PC_01.Page(0).Caption(), "Configuration");
    EXPECT_EQ(principal.PC_01.Page(1).Caption(), "Capture");
    EXPECT_FALSE(principal.LB_changed.Visible());
    EXPECT_FALSE(principal.PA_color.Visible());
    EXPECT_FALSE(principal.PA_im_saved.Visible());
    EXPECT_EQ(principal.IM_original.Tag(), 1);
    EXPECT_EQ(principal.BT_capture.Tag(), 0);
    EXPECT_EQ(principal.PC_01.Tag(), 0);
    // No hotkey is registered before the user activates one.
    EXPECT_EQ(principal.HotkeyId, 0u);
    EXPECT_EQ(principal.FrameLimit, 3000);

    EXPECT_EQ(principal.Font(), (ui::FontSpec{"Verdana", -11, false, ui::colors::Black}));
    EXPECT_EQ(principal.Panel2.LB_version.Font(), (ui::FontSpec{"Arial", -9, false, ui::colors::White}));
    EXPECT_TRUE(principal.Panel2.LB_version.Transparent());
    EXPECT_EQ(principal.Panel2.Label4.Font().color, ui::colors::Gray);
    EXPECT_EQ(principal.LB_changed.Font(), (ui::FontSpec{"Verdana", -9, false, ui::colors::Navy}));
    EXPECT_EQ(principal.Label15.TextColor(), ui::colors::Navy);
    EXPECT_TRUE(principal.NLB_config.Font().bold);
    EXPECT_EQ(principal.Panel2.BackgroundColor(), ui::colors::Black);
    EXPECT_EQ(principal.Panel2.Bevel(), ui::BevelKind::Lowered);
    EXPECT_EQ(principal.Panel7.BackgroundColor(), ui::colors::White);
    EXPECT_EQ(principal.Panel7.Bevel(), ui::BevelKind::None);

    // Whole lists are compared, order included, so an entry inserted or moved fails as surely as
    // one renamed.
    const std::vector<std::pair<ui::ComboBox*, std::vector<std::string>>> lists = {
        {&principal.CB_border, {"WITHOUT", "1 BORDER", "2 BORDERS"}},
        {&principal.CB_palette, {"BLACK/WHITE", "GRAYSCALE (256 SHADES)", "OPTIMIZED (256 COLORS)"}},
        {&principal.CB_dith, {"NEAREST", "JARVIS, JUDICE & NINKE", "BURKES"}},
        {&principal.CB_type, {"ANIMATION", "STILL IMAGE", "REAL-TIME ANIMATION"}},
        {&principal.CB_hotkey, {"PrintScreen", "NumLock"}},
    };
    for (const auto& [list, items] : lists) {
        SCOPED_TRACE(list->Name());
        std::vector<std::string> actual;
        for (int i = 0; i < list->ItemCount(); ++i) actual.push_back(list->Item(i));
        EXPECT_EQ(actual, items);
    }
    // Without a settings file the built-in configuration is loaded at start.
    struct Range {
        // A reference, so that the loop reads the form's own box rather than a copy.
        ui::SpinEdit& box;
        int min, max, step, value;
    };
    // Each row gives the lowest and highest value, the step and the value at start. SE_contrast,
    // for example, runs from -5000 to 5000 in steps of 50 and starts at 350.
    for (const Range& r : {Range{principal.SE_contrast, -5000, 5000, 50, 350}, Range{principal.SE_Lightness, -5000, 5000, 50, -50},
                           Range{principal.SE_Darkness, -5000, 5000, 50, -50}, Range{principal.SE_Noise, 0, 300, 10, 0},
                           Range{principal.RX_int_cap, 10, 10000, 10, 100}, Range{principal.RX_int_gif, 100, 30000, 10, 200}}) {
        SCOPED_TRACE(r.box.Name());
        EXPECT_EQ(r.box.MinValue(), r.min);
        EXPECT_EQ(r.box.MaxValue(), r.max);
        EXPECT_EQ(r.box.Increment(), r.step);
        EXPECT_EQ(r.box.Value(), r.value);
    }
    EXPECT_EQ(principal.CB_inner.ActiveColor(), ui::colors::White);
    EXPECT_EQ(principal.CB_outer.ActiveColor(), ui::colors::Black);
    EXPECT_EQ(principal.CB_inner.AutomaticColor(), ui::colors::Black);
    // The empty second line is part of the text: the fader has two lines to alternate between.
    EXPECT_EQ(principal.TF_im_saved.Lines(), (std::vector<std::string>{"Image not saved!", ""}));
    EXPECT_EQ(principal.TF_im_saved.LineDelay(), 200);
    EXPECT_EQ(principal.TF_im_saved.TextColor(), ui::colors::Navy);
    EXPECT_FALSE(principal.TF_im_saved.Active());
    // Only the built-in configuration is listed as long as nothing has been saved.
    EXPECT_EQ(principal.CB_config.ItemCount(), 1);

    // Every picture holds its stored artwork.
    for (const char* name : {"IMcapture", "Image2", "IMG_TI82_N", "IMG_TI82_D", "IMG_TI92_N", "IMG_TI92_D"}) {
        // The cast gives null both for a name that is not found and for a control that is no
        // picture, so the one assertion below covers both.
        auto* picture = dynamic_cast<ui::Picture*>(principal.Find(name));
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_FALSE(picture->Empty()) << name;
    }
}

// A list of window titles and what detection should make of it. The index counts from the topmost
// title and is also the number given to FakeHandle, so the expected window follows from it.
struct IndicatorCase {
    std::vector<std::string> titlesTopFirst;
    Model model;
    int emulatorIndex;  // -1: none
};

TEST_F(MainWindow, DetectionSetsTheIndicatorTheEmulatorWindowAndTheModel) {
    // The cases fix the matching rules. The topmost emulator window wins: TI-89 above TI-82 gives
    // TI-89. The words Virtual TI match in any case and without the dash, but the model is case
    // sensitive: ti-89 still finds the window at index 0 yet leaves the model None. TI-83+ and
    // TI-92+ must not be taken for TI-83 and TI-92. Without an emulator title both results are
    // empty.
    const IndicatorCase cases[] = {
        {{"Virtual TI - TI-82"}, Model::TI82, 0},
        {{"Notes", "Virtual TI - TI-83"}, Model::TI83, 1},
        {{"VIRTUAL TI TI-83+"}, Model::TI83Plus, 0},
        {{"virtual ti - TI-85"}, Model::TI85, 0},
        {{"Virtual TI - TI-86"}, Model::TI86, 0},
        {{"Virtual TI - TI-89", "Virtual TI - TI-82"}, Model::TI89, 0},
        {{"Virtual TI - TI-92"}, Model::TI92, 0},
        {{"Virtual TI - TI-92+"}, Model::TI92Plus, 0},
        {{"Virtual TI - ti-89"}, Model::None, 0},
        {{"Notes", "Calculator"}, Model::None, -1},
    };
    struct Slot {
        Model model;
        ui::Label& label;
        ui::Picture& dimmed;
    };
    // Eight models share six pictures: TI-83 and TI-83 Plus use one pair, TI-92 and TI-92 Plus
    // another. No slot stands for None, so in that case nothing is lit.
    const std::vector<Slot> slots = {
        {Model::TI82, principal.LB_TI82, principal.IMG_TI82_D},   {Model::TI83, principal.LB_TI83, principal.IMG_TI83_D},
        {Model::TI83Plus, principal.LB_TI83P, principal.IMG_TI83_D}, {Model::TI85, principal.LB_TI85, principal.IMG_TI85_D},
        {Model::TI86, principal.LB_TI86, principal.IMG_TI86_D},   {Model::TI89, principal.LB_TI89, principal.IMG_TI89_D},
        {Model::TI92, principal.LB_TI92, principal.IMG_TI92_D},   {Model::TI92Plus, principal.LB_TI92P, principal.IMG_TI92_D},
    };
    for (const IndicatorCase& c : cases) {
        SCOPED_TRACE(c.titlesTopFirst.front());
        // The same form goes through all cases, so each one also shows that the indicator of the
        // case before it is cleared.
        windows.entries.clear();
        for (std::size_t i = 0; i < c.titlesTopFirst.size(); ++i)
            windows.entries.push_back({c.titlesTopFirst[i], FakeHandle(int(i))});
        const int before = windows.refreshes;
        principal.ProcuraVTI();
        // One detection must read the window list exactly once; a second reading could see other
        // windows than the first.
        EXPECT_EQ(windows.refreshes, before + 1);
        EXPECT_EQ(principal.CalculatorModel(), c.model);
        // The window is checked apart from the model, since a window can be found whose title
        // names no known model.
        EXPECT_EQ(principal.EmulatorWindow(), c.emulatorIndex < 0 ? nullptr : FakeHandle(c.emulatorIndex));
        for (const Slot& s : slots) {
            const bool lit = s.model == c.model;
            SCOPED_TRACE(s.label.Name());
            EXPECT_EQ(s.label.TextColor(), lit ? ui::colors::Black : ui::colors::Silver);
            EXPECT_EQ(s.label.BackgroundColor(), lit ? ui::colors::Silver : ui::colors::White);
            // A shared picture pair is coloured when either of its models is detected.
            const bool pairLit = std::any_of(slots.begin(), slots.end(), [&](const Slot& o) {
                return &o.dimmed == &s.dimmed && o.model == c.model;
            });
            // The dimmed picture covers its coloured twin, so hiding it is what shows the colours.
            // For TI-83+ the label of TI-83 stays unlit, but the picture both share is uncovered.
            EXPECT_EQ(s.dimmed.Visible(), !pairLit);
        }
    }
}

TEST_F(MainWindow, ThePopupMenuOpensOnTheWindowAndItsTwoPanels) {
    principal.Show();
    app.ProcessMessages();
    int opened = 0;
    ui::Timer closer;
    // An open popup menu runs its own message loop, and the SendMessageA below does not return
    // until the menu is gone. The timer fires inside that loop and closes the menu; without it the
    // test would wait for a user.
    principal.PopupMenu1.onOpened = [&](HMENU) {
        ++opened;
        closer.Start(50, [&] {
            // Stopped first, as the timer would otherwise fire again every 50 ms.
            closer.Stop();
            ::EndMenu();
        });
    };
    // The label is there to show that a right click on a child of the indicator panel reaches the
    // same menu.
    for (ui::Control* target : std::initializer_list<ui::Control*>{&principal, &principal.PA_Principal,
                                                                    &principal.Panel7, &principal.LB_TI85}) {
        SCOPED_TRACE(target->Name());
        const int before = opened;
        // WM_CONTEXTMENU carries screen coordinates, so the point is taken from the window
        // rectangle, 3 pixels inside its corner.
        RECT r;
        ::GetWindowRect(target->Handle(), &r);
        ::SendMessageA(target->Handle(), WM_CONTEXTMENU, WPARAM(target->Handle()), MAKELPARAM(r.left + 3, r.top + 3));
        // Counted per target: exactly one menu must open, not one for the control and another for
        // its parent.
        EXPECT_EQ(opened, before + 1);
    }
    std::vector<std::string> captions;
    for (const auto& item : principal.PopupMenu1.Items()) captions.push_back(item.name + "=" + item.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"About1=About", "N1=-", "Exit1=Exit"}));
}

TEST_F(MainWindow, AboutOpensModallyAndAnyClickClosesIt) {
    principal.Show();
    app.ProcessMessages();
    for (ui::Control* clicked : std::initializer_list<ui::Control*>{&about.Panel2.Label4, &about.TextFader1, &about.Panel2,
                                                                     &about.Panel2.IMcapture, &about.Panel2.Image2}) {
        SCOPED_TRACE(clicked->Name());
        // Set by the timer and checked after the box has closed. Without it, a box that never ran
        // the callback would skip all the expectations in there unnoticed.
        bool checked = false;
        ui::Timer inspector;
        // The about box is modal, so Choose below returns only once it is closed. The checks and
        // the click that closes it therefore have to come from a timer running inside the modal
        // loop.
        inspector.Start(100, [&] {
            inspector.Stop();
            checked = true;
            EXPECT_TRUE(about.Visible());
            EXPECT_TRUE(about.Modal());
            EXPECT_TRUE(about.TextFader1.Active());
            // While the box is modal the main window must take no input; after the close it has to
            // be enabled again.
            EXPECT_FALSE(principal.Enabled());
            RECT client;
            ::GetClientRect(about.Handle(), &client);
            EXPECT_EQ(client.right, 432);
            EXPECT_EQ(client.bottom, 76);
            ::SendMessageA(clicked->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            ::SendMessageA(clicked->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        });
        // Returns after the timer's click has closed the box, so the lines below see the state
        // afterwards.
        principal.PopupMenu1.Choose("About1");
        EXPECT_TRUE(checked);
        EXPECT_FALSE(about.Visible());
        EXPECT_FALSE(about.TextFader1.Active());
        EXPECT_TRUE(principal.Enabled());
    }
    EXPECT_EQ(about.TextFader1.Lines().size(), 16u);
    EXPECT_EQ(about.TextFader1.Lines()[11], "Questions, Comments or Bugs? ");
    EXPECT_EQ(about.TextFader1.LineDelay(), 2000);
    // The fixture collects error messages; none may have come up on the way.
    EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindow, BroughtToTheFrontWhileTheAboutBoxIsOpenTheAboutBoxIsActive) {
    // A window of another process is needed to take the foreground away from this program for
    // real.
    wintest::ChildProcess standIn("LcdStandIn.exe", {"--model", "TI-89", "--x", "60", "--y", "120"});
    HWND other = standIn.WaitForWindow("Virtual TI - TI-89");
    ASSERT_NE(other, nullptr);
    principal.Show();
    app.ProcessMessages();
    HWND front = nullptr;
    ui::Timer inspector;
    // Runs inside the modal loop of the about box, which is open by the time the timer fires.
    inspector.Start(100, [&] {
        inspector.Stop();
        ::SetForegroundWindow(other);
        // Messages are pumped so that the program can handle losing the foreground before it is
        // brought back.
        wintest::PumpFor(100);
        // What a second start does: it finds the application window and brings it forward.
        ::SetForegroundWindow(app.Handle());
        // The wait ends after three seconds at the latest. The unsigned difference of two tick
        // counts stays right even when the counter wraps round.
        const DWORD start = ::GetTickCount();
        while (::GetForegroundWindow() != about.Handle() && ::GetTickCount() - start < 3000) wintest::PumpFor(20);
        // Noted before the click, because the click closes the box and the foreground moves on.
        front = ::GetForegroundWindow();
        ::SendMessageA(about.Panel2.Label4.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ::SendMessageA(about.Panel2.Label4.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    });
    principal.PopupMenu1.Choose("About1");
    // The application window was the one brought forward, but the activation has to end at the
    // modal box; otherwise the user would face a program that takes no input.
    EXPECT_EQ(front, about.Handle());
    EXPECT_NE(front, app.Handle());
    standIn.Close(other);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindow, ExitClosesThroughFormCloseAndEndsTheProgram) {
    principal.Show();
    int clicks = 0;
    // Replaces the form's own handler, so a press is counted and starts no capture.
    principal.BT_capture.onClick = [&] { ++clicks; };
    principal.PopupMenu1.Choose("Exit1");
    EXPECT_EQ(clicks, 0);  // no animation running
    // The end of the program is checked only after the pending messages have been handled.
    app.ProcessMessages();
    EXPECT_TRUE(app.Terminated());
}

TEST_F(MainWindow, ClosingDuringAnAnimationPressesTheCaptureButton) {
    principal.Show();
    int clicks = 0;
    // Puts the workflow into its recording phase directly, with no emulator and no grabbing. The
    // caption checked next shows that the form has taken the state over.
    principal.Capture().SetState({.phase = app::CapturePhase::Recording});
    EXPECT_EQ(principal.BT_capture.Text(), "Stop Capture");
    // Set after the state change, so that only presses caused by closing the window are counted.
    principal.BT_capture.onClick = [&] { ++clicks; };
    ::SendMessageA(principal.Handle(), WM_CLOSE, 0, 0);
    // Exactly one press: the button toggles the capture, so a second one would not be harmless
    // repetition.
    EXPECT_EQ(clicks, 1);
    app.ProcessMessages();
    EXPECT_TRUE(app.Terminated());
}

TEST_F(MainWindow, CounterWindowIsATinyHiddenTopmostPanel) {
    EXPECT_FALSE(counter.Visible());
    EXPECT_EQ(counter.Text(), "Contador");
    EXPECT_EQ(counter.LB_contador.Text(), "0000");
    EXPECT_EQ(counter.PA_01.GetBounds(), (ui::Bounds{0, 0, 37, 17}));
    EXPECT_EQ(counter.LB_contador.GetBounds(), (ui::Bounds{4, 2, 29, 13}));
    EXPECT_TRUE(::GetWindowLongA(counter.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // WS_CAPTION is made of two bits, border and dialog frame; the result is false only when the
    // window has neither.
    EXPECT_FALSE(::GetWindowLongA(counter.Handle(), GWL_STYLE) & WS_CAPTION);
}

// Detection on activation, against the LCD stand-in.
TEST(Activation, EachActivationDetectsTheStandInsModel) {
    // Before the application: its forms write the settings when it goes.
    app::SystemWindowsList windows;
    // Settings kept in memory, so the test neither reads nor changes the settings of an installed
    // program.
    core::MemorySettingsStore settings;
    ui::Application app("LumigrabActivationTest");
    auto& principal = app.CreateForm<app::TF_Principal>(windows, settings);
    int activations = 0;
    // Counts activations and passes them on to the form. The count is what activateUs waits for,
    // and it rises just before detection runs in the same call.
    app.onActivate = [&] {
        ++activations;
        principal.ApplicationEvents1Activate();
    };
    principal.Show();
    // Gives the foreground to another window and takes it back, then waits up to five seconds for
    // the activation. It reports nothing when the time runs out, so callers check the count or the
    // detected model themselves.
    auto activateUs = [&](HWND other) {
        const int before = activations;
        ::SetForegroundWindow(other);
        // Lets the deactivation arrive first; without having lost the foreground there would be
        // nothing to activate.
        wintest::PumpFor(100);
        ::SetForegroundWindow(principal.Handle());
        const DWORD start = ::GetTickCount();
        while (activations == before && ::GetTickCount() - start < 5000) wintest::PumpFor(20);
    };
    const std::pair<const char*, Model> models[] = {
        {"TI-82", Model::TI82}, {"TI-83", Model::TI83}, {"TI-83+", Model::TI83Plus}, {"TI-85", Model::TI85},
        {"TI-86", Model::TI86}, {"TI-89", Model::TI89}, {"TI-92", Model::TI92},     {"TI-92+", Model::TI92Plus},
    };
    for (const auto& [text, model] : models) {
        SCOPED_TRACE(text);
        wintest::ChildProcess standIn("LcdStandIn.exe", {"--model", text, "--x", "60", "--y", "120"});
        HWND window = standIn.WaitForWindow(std::string("Virtual TI - ") + text);
        ASSERT_NE(window, nullptr);
        const int before = activations;
        activateUs(window);
        // More than one activation is allowed, as only the state after the last one matters.
        EXPECT_GT(activations, before);
        EXPECT_EQ(principal.CalculatorModel(), model);
        EXPECT_EQ(principal.EmulatorWindow(), window);
        // Closed before the next round, so that detection does not find this window in place of
        // the next model's.
        standIn.Close(window);
    }
    activateUs(::GetDesktopWindow());
    EXPECT_EQ(principal.CalculatorModel(), Model::None);
    EXPECT_EQ(principal.EmulatorWindow(), nullptr);
    // TI-92+ was the last model detected, so its label is the one that has to lose its highlight.
    EXPECT_EQ(principal.LB_TI92P.BackgroundColor(), ui::colors::White);
}

}  // namespace

namespace {

TEST_F(MainWindow, TheAboutBoxFadesWhileOpenAndTheCloseBoxStopsIt) {
    principal.Show();
    app.ProcessMessages();
    // Lives outside the callback so that the value seen last can be checked once the box has
    // closed.
    std::size_t laterLine = 0;
    ui::Timer watcher;
    const DWORD opened = ::GetTickCount();
    watcher.Start(100, [&] {
        laterLine = about.TextFader1.CurrentLine();
        // Ends at the first line change or after about six seconds. With the time limit a fader
        // that stands still fails the test instead of keeping the modal box open for good.
        if (laterLine >= 1 || ::GetTickCount() - opened > 6000) {
            watcher.Stop();
            ::SendMessageA(about.Handle(), WM_CLOSE, 0, 0);  // the close box of the title bar
        }
    });
    principal.PopupMenu1.Choose("About1");
    EXPECT_GE(laterLine, 1u) << "the credit lines did not move on";
    // Closing by the title bar does not go through the click handlers, so the fader's stop is
    // checked for this way out as well.
    EXPECT_FALSE(about.TextFader1.Active());
    EXPECT_FALSE(about.Visible());
}

}  // namespace

namespace {

// Pictures of the windows as a person sees them, kept in build/windows/screenshots.
void SaveWindowPicture(HWND window, const std::string& name) {
    RECT r;
    ::GetWindowRect(window, &r);
    // This copies the screen, not the window, so whatever covers the window at that moment ends up
    // in the picture.
    const gfx::Bitmap picture = ui::CopyFromScreen(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // CreateDirectoryA makes only the last folder of the path, and its result is not used, as it
    // also reports failure when the folder is already there.
    const std::string folder = wintest::ProgramFolder() + "..\\screenshots\\";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const auto bytes = gfx::SaveBmp(picture);
    // Binary mode keeps bytes that happen to equal a line feed from being written as two.
    std::ofstream(folder + name + ".bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Colour of one pixel as shown on the screen, given in client coordinates. The window has to be
// visible and painted by then, so callers pump messages first.
gfx::Color ClientPixel(HWND window, int x, int y) {
    POINT at{x, y};
    ::ClientToScreen(window, &at);
    return ui::CopyFromScreen(at.x, at.y, 1, 1).PixelColor(0, 0);
}

TEST_F(MainWindow, ScreenshotsOfBothPagesAndTheAboutBox) {
    // A listed TI-89 lights its label without an emulator running; the pixel checks below depend
    // on it.
    windows.entries = {{"Virtual TI - TI-89", FakeHandle(1)}};
    principal.Show();
    principal.ProcuraVTI();
    // Time for the windows to paint and for the screen to show it before it is copied.
    wintest::PumpFor(300);
    SaveWindowPicture(principal.Handle(), "main-configuration");
    // The logo panel is black, the indicator white, the detected model's label silver.
    EXPECT_EQ(ClientPixel(principal.Handle(), 60, 40), gfx::MakeColor(0, 0, 0));
    // 76 is the top of Panel7. The point 3 pixels below it lies right of the pictures and left of
    // the labels at 62, so it shows the bare panel.
    EXPECT_EQ(ClientPixel(principal.Handle(), 60, 76 + 3), gfx::MakeColor(255, 255, 255));
    // LB_TI89 starts at 62, 251 in Panel7, so this is one pixel inside its corner, where the
    // background shows and not the text.
    EXPECT_EQ(ClientPixel(principal.Handle(), 63, 76 + 252), gfx::MakeColor(192, 192, 192));

    principal.PC_01.SetActivePage(1);
    wintest::PumpFor(300);
    SaveWindowPicture(principal.Handle(), "main-capture");

    ui::Timer shooter;
    // Runs inside the modal loop opened by Choose below. The three seconds let the credits fade in
    // before the picture is taken, and closing the box is what makes Choose return.
    shooter.Start(3000, [&] {
        shooter.Stop();
        SaveWindowPicture(about.Handle(), "about");
        about.Close();
    });
    principal.PopupMenu1.Choose("About1");
    EXPECT_TRUE(errors.empty());
}

}  // namespace
