// Named configurations through the real controls of the main window and real
// settings files in a scratch folder: start-up and exit, load, save, delete, the
// limit, pruning, the change mark, the page guard and files that cannot be written
// or make no sense.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CaptureWorkflow.h"
#include "app/ProfileStore.h"
#include "app/U_Principal.h"
#include "core/Configurations.h"
#include "tests/windows/SystemOrder.h"
#include "tests/windows/TestDoubles.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Unicode.h"

namespace {

// A window list that stays empty, so the results do not depend on which windows happen to be open
// on the desktop.
class NoWindows : public app::WindowsList {
public:
    void Refresh() override {}
    const std::vector<app::WindowEntry>& Entries() const override { return entries_; }
    HWND FindByTitle(const std::string&) const override { return nullptr; }

private:
    std::vector<app::WindowEntry> entries_;
};

// Works depth first, because RemoveDirectory takes an empty folder only. When the folder does not
// exist the search fails and nothing happens, so the fixture can call this before creating it.
// Attributes are reset before a delete, since DeleteFile refuses a read-only file and some tests
// leave one behind.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // The search also returns the folder itself and its parent; following them would
            // recurse without end or delete outside the tree.
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileA(path.c_str());
            }
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryA(folder.c_str());
}

// Binary mode keeps line ends and code page bytes as they are on disk, so two results can be
// compared byte for byte. A missing file gives an empty string.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& content) {
    // The stream is a temporary, closed at the end of this statement, so the content is on file
    // before the next call opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// The strings of a list the private-profile functions fill: each ends in a zero.
template <class Fill>
std::vector<std::string> ZeroSeparated(Fill fill) {
    std::vector<char> buffer(1 << 16);
    const DWORD length = fill(buffer.data(), DWORD(buffer.size()));
    std::vector<std::string> strings;
    // With A, zero, B, zero in the buffer and a length of 4, the first pass takes A and moves to
    // 2, the second takes B and moves to 4, which ends the loop.
    for (DWORD at = 0; at < length;) {
        std::string item(buffer.data() + at);
        at += DWORD(item.size()) + 1;
        if (!item.empty()) strings.push_back(item);
    }
    return strings;
}

// The key=value lines of a section as the system reads them, in UTF-8.
std::vector<std::string> SectionLines(const std::string& path, const std::string& section) {
    // The returned length counts wide characters, not bytes, and the loop below steps in the same
    // unit. A section that is missing and one that has no keys both give an empty list;
    // SectionNames tells them apart.
    std::vector<wchar_t> buffer(1 << 16);
    const DWORD length = ::GetPrivateProfileSectionW(ui::Wide(section).c_str(), buffer.data(), DWORD(buffer.size()),
                                                     ui::Wide(path).c_str());
    std::vector<std::string> lines;
    for (DWORD at = 0; at < length;) {
        const std::wstring line(buffer.data() + at);
        at += DWORD(line.size()) + 1;
        if (!line.empty()) lines.push_back(ui::Utf8(line));
    }
    return lines;
}

std::vector<std::string> SectionNames(const std::string& path) {
    return ZeroSeparated([&](char* buffer, DWORD size) { return ::GetPrivateProfileSectionNamesA(buffer, size, path.c_str()); });
}

// One run of the program: the main window over a settings file, closed at the end
// of the scope, which writes the values of the program as a whole.
class Session {
public:
    // The error handler is set before the form exists, so a failure reported while the form is
    // created or shown is collected as well.
    explicit Session(const std::string& path) : store_(ui::Wide(path)) {
        app_.showError = [this](const std::string& message) { errors.push_back(message); };
        principal = &app_.CreateForm<app::TF_Principal>(windows_, store_);
        principal->Show();
        ::SetForegroundWindow(principal->Handle());
        // Handles what showing and activating the window has queued, so the tests start from a
        // settled window.
        app_.ProcessMessages();
    }
    // The form is built over windows_ and store_, which are destroyed before app_. Ending it in
    // the destructor's body lets its exit write happen while both still exist.
    ~Session() { app_.DestroyForms(); }
    // The error handler captures this, so a copy would report into the wrong object.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    app::TF_Principal& P() { return *principal; }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < P().CB_config.ItemCount(); ++i) names.push_back(P().CB_config.Item(i));
        return names;
    }
    // The focus stays in the box, so nothing is loaded yet. Load moves it on; a test can send
    // Enter instead.
    void TypeName(const std::string& name) {
        P().CB_config.SetFocus();
        wintest::TypeOver(P().CB_config.EditHandle(), name);
    }
    // Types a name and leaves the box, which loads it.
    void Load(const std::string& name) {
        TypeName(name);
        P().ED_target.SetFocus();
    }
    // Takes the user's path of typing and leaving, on which the box clamps its value and the
    // change mark is raised. SetValue alone is what the tests use to put a value there without
    // that.
    void TypeInto(ui::SpinEdit& box, const std::string& text) {
        box.SetFocus();
        wintest::TypeOver(box.EditHandle(), text);
        P().ED_target.SetFocus();
    }
    // As the mouse does it: the button takes the focus, and a failure goes to the error report.
    void Press(ui::Button& button) { ::SendMessageA(button.Handle(), BM_CLICK, 0, 0); }
    // Ends the run early, so a test can look at errors after the exit write. P() must not be used
    // afterwards, as principal then points to a destroyed form.
    void Close() { app_.DestroyForms(); }

    std::vector<std::string> errors;

private:
    ui::Application app_{"ConfigurationsTest"};
    NoWindows windows_;
    app::PrivateProfileStore store_;
    app::TF_Principal* principal = nullptr;
};

class Configurations : public ::testing::Test {
protected:
    // The folder is named after the test, so tests do not see each other's files, and remains of a
    // run that broke off are removed first. The settings file itself is not created: several tests
    // check that it is still absent.
    Configurations() {
        char temp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, temp);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::string(temp) + "LumigrabConfigurations-" + info->name();
        RemoveTree(folder);
        ::CreateDirectoryA(folder.c_str(), nullptr);
        path = folder + "\\Lumigrab.ini";
        // Takes the place of message boxes, which would wait for a user. Caption and text are
        // joined, so a test can compare the whole message and, through the vector, how many there
        // were.
        ui::SetMessageHook([this](ui::MessageKind, const std::string& caption, const std::string& text) {
            messages.push_back(caption + ": " + text);
            return true;
        });
    }
    ~Configurations() override {
        // The hook captures this and has to go before the fixture does.
        ui::SetMessageHook({});
        RemoveTree(folder);
    }

    std::string folder, path;
    std::vector<std::string> messages;
};

const std::string kBuiltIn(core::kBuiltInConfigName);

// Without a file the built-in is selected and its values fill the page. List indexes count from 0
// and stored positions from 1, so index 0 in the configuration and hotkey lists is written as 1 at
// exit.
TEST_F(Configurations, FirstStartShowsTheBuiltInAndExitWritesTheThreeValues) {
    {
        Session s(path);
        EXPECT_EQ(s.Names(), std::vector<std::string>{kBuiltIn});
        EXPECT_EQ(s.P().CB_config.Text(), kBuiltIn);
        EXPECT_EQ(s.P().CB_border.ItemIndex(), 2);
        EXPECT_EQ(s.P().CB_palette.ItemIndex(), 1);
        EXPECT_EQ(s.P().CB_dith.ItemIndex(), 0);
        EXPECT_EQ(s.P().SE_contrast.Value(), 350);
        EXPECT_EQ(s.P().SE_Lightness.Value(), -50);
        EXPECT_EQ(s.P().SE_Darkness.Value(), -50);
        EXPECT_EQ(s.P().CB_type.ItemIndex(), 1);
        EXPECT_EQ(s.P().RX_int_cap.Value(), 100);
        EXPECT_EQ(s.P().RX_int_gif.Value(), 200);
        EXPECT_TRUE(s.P().CB_inner.Enabled());
        EXPECT_FALSE(s.P().RX_int_cap.Enabled());  // a still image has no intervals
        EXPECT_EQ(s.P().CB_hotkey.ItemIndex(), 0);
        EXPECT_EQ(s.P().FrameLimit, 3000);
        EXPECT_FALSE(s.P().LB_changed.Visible());
        EXPECT_EQ(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing written before the exit";
        // Closed inside the scope, so that errors can still be read after the exit write.
        s.Close();
        EXPECT_TRUE(s.errors.empty());
    }
    // The built-in gets neither a section nor a name key.
    EXPECT_EQ(SectionNames(path), std::vector<std::string>{"Configuration"});
    EXPECT_EQ(SectionLines(path, "Configuration"),
              (std::vector<std::string>{"Max. number of images in GIF=3000", "Last configuration used=1", "Last HotKey=1"}));
    EXPECT_TRUE(messages.empty());
}

// Stored positions count from 1 and list indexes from 0, so the smallest int is the value at which
// a plain minus 1 would overflow. Both extremes must end as index -1, not wrap round to an entry.
// The hotkey is written in hexadecimal, a form Contrast=0x64 uses further down as well.
TEST_F(Configurations, StoredPositionsAtTheEndsOfTheNumbersSelectNothing) {
    WriteWholeFile(path, "[Configuration]\r\nLast configuration used=-2147483648\r\nLast HotKey=0x7FFFFFFF\r\n");
    Session s(path);
    EXPECT_EQ(s.P().CB_config.ItemIndex(), -1);
    EXPECT_EQ(s.P().CB_hotkey.ItemIndex(), -1);
}

TEST_F(Configurations, ASavedConfigurationComesBackAfterARestart) {
    // Position 9 points past a list that holds just the built-in. The limit of 12 differs from the
    // default 3000, so the test can tell that it was read and survives the exit write.
    WriteWholeFile(path, "[Configuration]\r\nMax. number of images in GIF=12\r\nLast configuration used=9\r\nLast HotKey=2\r\n");
    {
        Session s(path);
        // The stored position lies outside the list: nothing selected, nothing loaded.
        EXPECT_EQ(s.P().CB_config.ItemIndex(), -1);
        EXPECT_EQ(s.P().CB_config.Text(), "");
        // Zero shows that no values were loaded: the built-in would have put -50 here.
        EXPECT_EQ(s.P().SE_Lightness.Value(), 0);
        s.P().SE_Lightness.SetValue(-250);
        s.Load("alpha");
        // The typed name is turned to upper case and sorted in before the built-in.
        EXPECT_EQ(s.Names(), (std::vector<std::string>{"ALPHA", kBuiltIn}));
        EXPECT_EQ(s.P().CB_config.Text(), "ALPHA");
        EXPECT_EQ(s.P().SE_Lightness.Value(), -250) << "a new name keeps the page's values";
        s.P().CB_border.SetItemIndex(1);
        s.P().CB_inner.SetActiveColor(RGB(255, 0, 0));
        s.P().CB_outer.SetActiveColor(RGB(0, 0, 255));
        s.P().CB_palette.SetItemIndex(2);
        s.P().CB_dith.SetItemIndex(2);
        s.TypeInto(s.P().SE_contrast, "-100");
        s.TypeInto(s.P().SE_Noise, "999");  // clamped to 300 on leaving
        s.P().CB_Invert.SetChecked(true);
        s.P().CB_type.SetItemIndex(0);
        s.P().RX_int_cap.SetValue(250);
        s.P().RX_int_gif.SetValue(30000);
        s.Press(s.P().BT_save);
        EXPECT_EQ(messages, std::vector<std::string>{"Information: Configuration ALPHA saved."});
        EXPECT_FALSE(s.P().LB_changed.Visible());
        EXPECT_EQ(s.P().FrameLimit, 12);
    }
    // Lists are stored as index plus 1: border index 1 gives 2, palette index 2 gives 3, type
    // index 0 gives 1. A colour is its COLORREF number with red in the lowest byte, so RGB(255, 0,
    // 0) is 255 and RGB(0, 0, 255) is 255 * 65536 = 16711680. Darkness was not touched and is
    // written as the 0 it showed.
    EXPECT_EQ(SectionLines(path, "ALPHA"),
              (std::vector<std::string>{"Border=2", "Inner Color=255", "Outer Color=16711680", "Palette=3", "Dithering=3",
                                        "Contrast=-100", "Lightness=-250", "Darkness=0", "Noise=300", "Invert=1",
                                        "Capture Type=1", "Capture Interval=250", "GIF Interval=30000"}));
    // ALPHA stands first in the list, so it gets number 1, and that position also replaces the 9
    // as the last configuration used.
    EXPECT_EQ(SectionLines(path, "ConfigNames"), std::vector<std::string>{"Config01=ALPHA"});
    // Keys already in the file keep their places.
    EXPECT_EQ(SectionLines(path, "Configuration"),
              (std::vector<std::string>{"Max. number of images in GIF=12", "Last configuration used=1", "Last HotKey=2"}));

    // The first session ended with its scope, exit write included, so whatever this one shows was
    // read back from the file.
    Session again(path);
    EXPECT_EQ(again.Names(), (std::vector<std::string>{"ALPHA", kBuiltIn}));
    EXPECT_EQ(again.P().CB_config.Text(), "ALPHA");
    EXPECT_EQ(again.P().CB_hotkey.ItemIndex(), 1);
    EXPECT_EQ(again.P().CB_border.ItemIndex(), 1);
    EXPECT_FALSE(again.P().CB_inner.Enabled());  // one border: the outer colour only
    EXPECT_FALSE(again.P().SB_inner.Enabled());
    EXPECT_TRUE(again.P().CB_outer.Enabled());
    EXPECT_EQ(again.P().CB_inner.ActiveColor(), RGB(255, 0, 0));
    EXPECT_EQ(again.P().CB_outer.ActiveColor(), RGB(0, 0, 255));
    EXPECT_EQ(again.P().CB_palette.ItemIndex(), 2);
    EXPECT_EQ(again.P().SE_contrast.Value(), -100);
    EXPECT_EQ(again.P().SE_Noise.Value(), 300);
    EXPECT_TRUE(again.P().CB_Invert.Checked());
    EXPECT_EQ(again.P().CB_type.ItemIndex(), 0);
    EXPECT_TRUE(again.P().RX_int_cap.Enabled());
    EXPECT_EQ(again.P().RX_int_gif.Value(), 30000);
    EXPECT_FALSE(again.P().LB_changed.Visible());
}

TEST_F(Configurations, NameKeysSkipTheBuiltInAndAreRenumberedAfterADelete) {
    Session s(path);
    for (const char* name : {"zulu", "alpha"}) {
        s.Load(name);
        s.Press(s.P().BT_save);
    }
    // The number in a key is the position in the sorted list, the built-in included. ALPHA is 1,
    // the built-in 2 and ZULU 3, which leaves Config02 unused.
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"ALPHA", kBuiltIn, "ZULU"}));
    EXPECT_EQ(SectionLines(path, "ConfigNames"), (std::vector<std::string>{"Config01=ALPHA", "Config03=ZULU"}));

    s.P().SE_contrast.SetValue(1234);
    s.Load("ZULU");
    // Drops the two messages of the saves above, so that the delete's message stands alone.
    messages.clear();
    s.Press(s.P().BT_delete);
    EXPECT_EQ(messages, std::vector<std::string>{"Information: Configuration ZULU deleted."});
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"ALPHA", kBuiltIn}));
    EXPECT_EQ(SectionLines(path, "ConfigNames"), std::vector<std::string>{"Config01=ALPHA"});
    // Delete has to take the section as well as the name key; otherwise typing ZULU again would
    // bring the old values back.
    EXPECT_TRUE(SectionLines(path, "ZULU").empty());

    // Whatever is deleted, the first entry is then loaded.
    s.Load("ALPHA");
    s.Press(s.P().BT_delete);
    EXPECT_EQ(s.Names(), std::vector<std::string>{kBuiltIn});
    EXPECT_TRUE(SectionLines(path, "ConfigNames").empty());
    EXPECT_EQ(s.P().CB_config.Text(), kBuiltIn);
    EXPECT_EQ(s.P().SE_contrast.Value(), 350);
}

// The keys number the list's positions, so they follow the list's order, which is
// the system's alphabetical one: "_", "-" and accented capitals included.
TEST_F(Configurations, NamesAreListedAndKeyedInTheSystemsAlphabeticalOrder) {
    // The fourth name is three letters in UTF-8, with a capital E acute at both ends. The names
    // are in upper case already, so the list can be compared with them unchanged.
    const std::vector<std::string> names{"B-2", "B1", "_X", "\xC3\x89T\xC3\x89", "EZ", "A B"};
    Session s(path);
    for (const std::string& name : names) {
        s.Load(name);
        s.Press(s.P().BT_save);
    }
    // The expected order comes from the helper and is not written out, so the test holds no order
    // of its own.
    std::vector<std::string> listed = names;
    listed.push_back(kBuiltIn);
    EXPECT_EQ(s.Names(), wintest::AsTheSystemSortsThem(listed));

    std::vector<std::string> keys;
    // The key number is taken before the built-in is skipped, so the numbering has a gap where the
    // built-in stands.
    for (std::size_t i = 0; i < s.Names().size(); ++i)
        if (s.Names()[i] != kBuiltIn) keys.push_back(core::ConfigNameKey(int(i) + 1) + "=" + s.Names()[i]);
    EXPECT_EQ(SectionLines(path, "ConfigNames"), keys);
}

// A section without keys is still the configuration's: Delete erases it.
TEST_F(Configurations, DeleteErasesASectionThatHoldsNoKeys) {
    // EMPTY is not listed under ConfigNames; typing its name is enough to reach the section. OTHER
    // is there to show that the delete does not touch its neighbour.
    WriteWholeFile(path, "[EMPTY]\r\n[OTHER]\r\nBorder=1\r\n");
    Session s(path);
    s.Load("EMPTY");
    s.Press(s.P().BT_delete);
    EXPECT_EQ(messages, std::vector<std::string>{"Information: Configuration EMPTY deleted."});
    // SectionLines would be empty whether the section was erased or merely had no keys, so the
    // section names are checked.
    const std::vector<std::string> sections = SectionNames(path);
    EXPECT_EQ(std::count(sections.begin(), sections.end(), "EMPTY"), 0);
    EXPECT_EQ(std::count(sections.begin(), sections.end(), "OTHER"), 1);
}

// The contrast is set to 0 first, so the 350 after the load can only come from the built-in. The
// name is typed in lower case and still found. Both refusals come before a write, which is why no
// file exists at the end.
TEST_F(Configurations, TheBuiltInCanBeLoadedButNeitherSavedNorDeleted) {
    Session s(path);
    s.Load("ALPHA");
    s.P().SE_contrast.SetValue(0);
    s.Load("gray with high contrast");
    EXPECT_EQ(s.P().CB_config.Text(), kBuiltIn);
    EXPECT_EQ(s.P().SE_contrast.Value(), 350);
    s.Press(s.P().BT_save);
    s.Press(s.P().BT_delete);
    EXPECT_EQ(messages, (std::vector<std::string>{"Atention: Can't change these configuration",
                                                  "Atention: Can't delete these configuration"}));
    EXPECT_EQ(s.Names(), std::vector<std::string>{kBuiltIn});
    EXPECT_EQ(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Twenty-nine stored names plus the built-in make exactly 30. The keys run from 1 to 29 without a
// gap for the built-in: reading accepts numbers that are not list positions.
TEST_F(Configurations, ThirtyEntriesAtMostTheBuiltInIncluded) {
    std::string file = "[ConfigNames]\r\n";
    std::string sections;
    for (int n = 1; n <= 29; ++n) {
        // For n = 5 this is 105 with an N put in front: N105.
        const std::string name = std::to_string(100 + n).insert(0, 1, 'N');
        file += core::ConfigNameKey(n) + "=" + name + "\r\n";
        sections += "[" + name + "]\r\nBorder=1\r\n";
    }
    WriteWholeFile(path, file + sections);
    Session s(path);
    ASSERT_EQ(s.Names().size(), 30u);
    s.Load("NEW");
    EXPECT_EQ(s.Names().size(), 31u) << "a typed name is listed until the next load";
    // The refusal has to come before anything is written, so the whole file is compared and not
    // just the names.
    const std::string before = ReadWholeFile(path);
    s.Press(s.P().BT_save);
    EXPECT_EQ(messages, std::vector<std::string>{"Atention: Can't add more than 30 configurations."});
    EXPECT_EQ(ReadWholeFile(path), before);

    messages.clear();
    // N105 is stored already, so saving it adds no entry and is allowed even with a full list.
    // Loading it also drops NEW, back to 30.
    s.Load("N105");
    EXPECT_EQ(s.Names().size(), 30u);
    s.Press(s.P().BT_save);
    EXPECT_EQ(messages, std::vector<std::string>{"Information: Configuration N105 saved."});
    // The section held one key before; a save writes the full set of 13.
    EXPECT_EQ(SectionLines(path, "N105").size(), 13u);
}

// A typed name without a section stays in the list while it is the current one. The next load
// removes it, whether that load comes from typing or from picking an entry.
TEST_F(Configurations, TypedNamesNeverSavedArePrunedByTheNextLoad) {
    WriteWholeFile(path, "[ConfigNames]\r\nConfig01=STORED\r\n[STORED]\r\nBorder=1\r\n");
    Session s(path);
    s.Load("typed one");
    EXPECT_EQ(s.Names(), (std::vector<std::string>{kBuiltIn, "STORED", "TYPED ONE"}));
    s.Load("typed two");
    EXPECT_EQ(s.Names(), (std::vector<std::string>{kBuiltIn, "STORED", "TYPED TWO"}));
    s.P().CB_config.SetFocus();
    s.P().CB_config.SetItemIndex(1);  // picked from the list
    s.P().ED_target.SetFocus();
    // Border=1 is index 0, no border at all, so the outer colour is disabled too.
    EXPECT_EQ(s.Names(), (std::vector<std::string>{kBuiltIn, "STORED"}));
    EXPECT_EQ(s.P().CB_border.ItemIndex(), 0);
    EXPECT_FALSE(s.P().CB_outer.Enabled());
}

TEST_F(Configurations, APartlyWrittenSectionKeepsTheValuesShownBefore) {
    // A key that is missing leaves its control as it was. PART has no Palette or Noise, so index 0
    // and 30 remain from BW, while Contrast=0x64 is read as 100. ODD holds values of the wrong
    // kind or size: Invert=7 counts as checked, and the text for the GIF interval still ends in a
    // value within the box's range.
    WriteWholeFile(path,
                   "[ConfigNames]\r\nConfig01=BW\r\nConfig02=PART\r\nConfig03=ODD\r\n"
                   "[BW]\r\nBorder=3\r\nPalette=1\r\nNoise=30\r\n"
                   "[PART]\r\nBorder=2\r\nContrast=0x64\r\n"
                   "[ODD]\r\nBorder=1\r\nGIF Interval=abc\r\nInvert=7\r\nCapture Type=2\r\n");
    Session s(path);
    // BW has to be loaded right before PART, as its values are the ones expected to remain.
    s.Load("BW");
    s.Load("PART");
    EXPECT_EQ(s.P().CB_palette.ItemIndex(), 0);  // BLACK/WHITE, from BW
    EXPECT_EQ(s.P().SE_Noise.Value(), 30);
    EXPECT_EQ(s.P().SE_contrast.Value(), 100);
    EXPECT_EQ(s.P().CB_border.ItemIndex(), 1);
    s.Load("ODD");
    EXPECT_EQ(s.P().RX_int_gif.Value(), 100);  // read as 10, clamped
    EXPECT_TRUE(s.P().CB_Invert.Checked());
    // Capture Type=2 is index 1, the still image, so the GIF interval is disabled although it
    // still shows its 100.
    EXPECT_EQ(s.P().CB_type.ItemIndex(), 1);
    EXPECT_FALSE(s.P().RX_int_gif.Enabled());
    EXPECT_FALSE(s.P().LB_changed.Visible());
}

// Each capture type read from a section, and which intervals its rule leaves enabled.
TEST_F(Configurations, CaptureTypesAndTheIntervalsTheyUse) {
    WriteWholeFile(path,
                   "[ConfigNames]\r\nConfig01=T1\r\nConfig02=T2\r\nConfig03=T3\r\nConfig04=T4\r\n"
                   "[T1]\r\nCapture Type=1\r\n[T2]\r\nCapture Type=2\r\n[T3]\r\nCapture Type=3\r\n"
                   "[T4]\r\nCapture Type=4\r\n");
    struct Case {
        const char* name;
        int index;
        bool captureInterval, gifInterval;
    };
    // The stored type is the index plus 1, so 4 would be index 3, which the list does not have. T4
    // comes after T3, which disables the GIF interval; finding it enabled shows that a load
    // without a choice switches it on again.
    const Case cases[] = {
        {"T1", 0, true, true},    // ANIMATION
        {"T2", 1, false, false},  // STILL IMAGE
        {"T3", 2, true, false},   // REAL-TIME ANIMATION: its delays come from the clock
        {"T4", -1, true, true},   // beyond the list: no choice
    };
    Session s(path);
    for (const auto& c : cases) {
        // Names the case in a failure message, since the checks are the same lines for each round.
        SCOPED_TRACE(c.name);
        s.Load(c.name);
        EXPECT_EQ(s.P().CB_type.ItemIndex(), c.index);
        EXPECT_EQ(s.P().RX_int_cap.Enabled(), c.captureInterval);
        EXPECT_EQ(s.P().RX_int_gif.Enabled(), c.gifInterval);
    }
}

// The mark says that something was changed since the last load or save, not that the page differs
// from the file. It is cleared by loading another name or by a successful save.
TEST_F(Configurations, TheChangeMark) {
    WriteWholeFile(path, "[ConfigNames]\r\nConfig01=ALPHA\r\nConfig02=BETA\r\n[ALPHA]\r\nBorder=3\r\nContrast=0\r\n"
                         "[BETA]\r\nBorder=1\r\n");
    Session s(path);
    s.Load("ALPHA");
    ASSERT_FALSE(s.P().LB_changed.Visible());

    // Changed and changed back: the mark stays.
    s.TypeInto(s.P().SE_contrast, "50");
    EXPECT_TRUE(s.P().LB_changed.Visible());
    s.TypeInto(s.P().SE_contrast, "0");
    EXPECT_TRUE(s.P().LB_changed.Visible());

    // Loading the same name again keeps it; Enter loads without leaving the box.
    s.TypeName("ALPHA");
    ::SendMessageA(s.P().CB_config.EditHandle(), WM_CHAR, VK_RETURN, 0);
    // The focus is still in the box, so the load came from Enter and not from leaving it.
    EXPECT_TRUE(s.P().CB_config.Focused());
    EXPECT_TRUE(s.P().LB_changed.Visible());

    // Another name clears it, by Enter too.
    s.TypeName("BETA");
    // A value changed while the name box holds the focus; the load that follows must not leave a
    // mark for it.
    s.P().SE_contrast.SetValue(777);
    ::SendMessageA(s.P().CB_config.EditHandle(), WM_CHAR, VK_RETURN, 0);
    EXPECT_TRUE(s.P().CB_config.Focused());
    EXPECT_FALSE(s.P().LB_changed.Visible());
    EXPECT_EQ(s.P().CB_border.ItemIndex(), 0);

    // Each tracked control and the colour buttons.
    struct Change {
        // One user action per entry. The lambdas refer to s and run later, in the loop, after
        // ALPHA has been loaded afresh.
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"spin edit, typed past its range back to where it was", [&] {
             // SetValue puts the box at its upper limit without raising the mark. Typing 999 is
             // clamped back to 300, so the value is the same before and after, and the typing must
             // count as a change all the same.
             s.P().SE_Noise.SetValue(300);
             s.TypeInto(s.P().SE_Noise, "999");
             EXPECT_EQ(s.P().SE_Noise.Value(), 300);
         }},
        {"border list", [&] {
             // ALPHA has Border=3, index 2, so index 0 is a real change. It is set while the list
             // has the focus and noticed when the focus leaves.
             s.P().CB_border.SetFocus();
             s.P().CB_border.SetItemIndex(0);
             s.P().ED_target.SetFocus();
         }},
        {"check box", [&] {
             s.P().CB_Invert.SetFocus();
             s.P().CB_Invert.Click();
             s.P().ED_target.SetFocus();
         }},
        {"inner colour button", [&] { s.P().CB_inner.Click(); }},
        {"outer colour button", [&] { s.P().CB_outer.Click(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Loading ALPHA while it is the current name would keep the mark of the previous round, so
        // the way leads through BETA.
        s.Load("BETA");
        s.Load("ALPHA");
        ASSERT_FALSE(s.P().LB_changed.Visible());
        change.make();
        EXPECT_TRUE(s.P().LB_changed.Visible());
    }

    // Untracked: the target name and the name box.
    s.Load("BETA");
    s.P().ED_target.SetFocus();
    wintest::TypeOver(s.P().ED_target.Handle(), "x.gif");
    s.P().CB_autoname.SetFocus();
    s.P().CB_autoname.Click();
    s.P().ED_target.SetFocus();
    EXPECT_FALSE(s.P().LB_changed.Visible());

    // A save clears it.
    s.TypeInto(s.P().SE_Darkness, "-200");
    ASSERT_TRUE(s.P().LB_changed.Visible());
    s.Press(s.P().BT_save);
    EXPECT_FALSE(s.P().LB_changed.Visible());
    EXPECT_TRUE(s.errors.empty());
}

TEST_F(Configurations, AStoredBorderOfFiveLeavesNoSelectionUntilTheListIsLeft) {
    // A stored 5 would be index 4, which the border list does not have.
    WriteWholeFile(path, "[ConfigNames]\r\nConfig01=FIVE\r\n[FIVE]\r\nBorder=5\r\n");
    Session s(path);
    s.Load(kBuiltIn);  // two borders: every colour control enabled
    // With no border selected the enabling rule changes nothing, so the colour controls stay as
    // the built-in left them. That is why the built-in is loaded first.
    s.Load("FIVE");
    EXPECT_EQ(s.P().CB_border.ItemIndex(), -1);
    EXPECT_TRUE(s.P().CB_inner.Enabled());
    EXPECT_TRUE(s.P().SB_outer.Enabled());
    EXPECT_FALSE(s.P().LB_changed.Visible());
    s.P().CB_border.SetFocus();
    s.P().ED_target.SetFocus();
    // Leaving the list without a selection falls back to index 0 and counts as a change by the
    // user.
    EXPECT_EQ(s.P().CB_border.ItemIndex(), 0);
    EXPECT_TRUE(s.P().CB_inner.Enabled()) << "setting WITHOUT this way runs no rule";
    EXPECT_TRUE(s.P().LB_changed.Visible());
}

// Leaving the page is refused while the mark is up, while a colour is being picked and while a
// recording runs. Just the first of these shows a message.
TEST_F(Configurations, ThePageGuard) {
    Session s(path);
    s.TypeInto(s.P().SE_Noise, "10");
    ASSERT_TRUE(s.P().LB_changed.Visible());
    s.P().PC_01.SelectAsUser(1);
    EXPECT_EQ(s.P().PC_01.ActivePageIndex(), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Atention: Configuration not saved!"});

    // A change noticed only as the page goes: the focus is brought back to the border list.
    messages.clear();
    s.Load("FRESH");
    ASSERT_FALSE(s.P().LB_changed.Visible());
    // The focus stays in the noise box, so the typed 20 has not been noticed yet. The page change
    // itself takes the focus away and raises the mark, and the guard has to see it in time to stay
    // on page 0.
    s.P().SE_Noise.SetFocus();
    wintest::TypeOver(s.P().SE_Noise.EditHandle(), "20");
    s.P().PC_01.SelectAsUser(1);
    EXPECT_EQ(s.P().PC_01.ActivePageIndex(), 0);
    EXPECT_TRUE(s.P().CB_border.Focused());
    EXPECT_EQ(messages, std::vector<std::string>{"Atention: Configuration not saved!"});
    EXPECT_FALSE(s.P().ConfigLoaderSuppressed);

    // Clean: the page changes; during a pick or an animation it does not.
    s.Press(s.P().BT_save);
    // The save above has left its own message, which would fail the last check of this test.
    messages.clear();
    s.P().PC_01.SelectAsUser(1);
    EXPECT_EQ(s.P().PC_01.ActivePageIndex(), 1);
    app::CaptureWorkflow& capture = s.P().Capture();
    // SetState gets a state in which just one field differs from its default, so recording and
    // picking are each shown to block on their own. The window is on page 1 by now, and a refusal
    // shows as staying there.
    capture.SetState({.phase = app::CapturePhase::Recording});
    s.P().PC_01.SelectAsUser(0);
    EXPECT_EQ(s.P().PC_01.ActivePageIndex(), 1);
    capture.SetState({.pick = app::ColorPick::Outer});
    s.P().PC_01.SelectAsUser(0);
    EXPECT_EQ(s.P().PC_01.ActivePageIndex(), 1);
    // The default state, with no pick and no recording, lets the page go again.
    capture.SetState({});
    s.P().PC_01.SelectAsUser(0);
    EXPECT_EQ(s.P().PC_01.ActivePageIndex(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Configurations, ANameTheFileCannotHoldIsRefusedOnSave) {
    Session s(path);
    // A closing bracket would end the section header early, and the private-profile functions drop
    // leading blanks and a pair of enclosing quotes when reading. Such names would not come back
    // as they were typed.
    for (const char* name : {"a]b", " lead", "\"quoted\""}) {
        SCOPED_TRACE(name);
        // The messages are cleared for each name, so one refusal is expected per round; the file
        // must still be absent after every one of them.
        messages.clear();
        s.Load(name);
        s.Press(s.P().BT_save);
        EXPECT_EQ(messages, std::vector<std::string>{"Atention: " + std::string(core::kUnstorableNameMessage)});
        EXPECT_EQ(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing written";
    }
}

// The file keeps the ANSI code page older files have: a name is stored when the code
// page holds it (as those bytes, read back exactly), and refused when it does not.
TEST_F(Configurations, NamesOfTheUsersCharactersAreKeptOrRefusedWhole) {
    {
        Session s(path);
        // Upper-casing has to work beyond ASCII: the stroked l and the accented z become capitals
        // too. Code page 1252 has the accented o but not these two, so the name could be stored
        // only in part and is refused as a whole.
        s.Load("\u0142\u00f3d\u017a");
        EXPECT_EQ(s.P().CB_config.Text(), "\u0141\u00d3D\u0179");
        s.Press(s.P().BT_save);
        EXPECT_EQ(messages, std::vector<std::string>{
                                "Atention: Can't save this name: the settings file can't hold all of its characters."});
        EXPECT_EQ(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing written";

        messages.clear();
        s.Load("caf\u00e9 \u00e9t\u00e9");
        EXPECT_EQ(s.P().CB_config.Text(), "CAF\u00c9 \u00c9T\u00c9");
        s.TypeInto(s.P().SE_Noise, "70");
        s.Press(s.P().BT_save);
        EXPECT_EQ(messages, std::vector<std::string>{"Information: Configuration CAF\u00c9 \u00c9T\u00c9 saved."});
    }
    // The bytes are checked only under code page 1252, where the capital E acute is the single
    // byte C9. Under another code page the same name may be stored differently.
    if (::GetACP() == 1252) {
        const std::string bytes = ReadWholeFile(path);
        EXPECT_NE(bytes.find("[CAF\xC9 \xC9T\xC9]\r\n"), std::string::npos) << bytes;
        EXPECT_NE(bytes.find("Config01=CAF\xC9 \xC9T\xC9\r\n"), std::string::npos) << bytes;
    }
    // Reads the stored bytes back through a new session; the name must be the same UTF-8 text
    // again, and the noise shows that its section was found under that name.
    Session again(path);
    EXPECT_EQ(again.Names(), (std::vector<std::string>{"CAF\u00c9 \u00c9T\u00c9", kBuiltIn}));
    EXPECT_EQ(again.P().CB_config.Text(), "CAF\u00c9 \u00c9T\u00c9");
    EXPECT_EQ(again.P().SE_Noise.Value(), 70);
}

TEST_F(Configurations, AFileThatCannotBeWrittenIsReportedAndTheProgramGoesOn) {
    // Used by both rounds below, which therefore rely on the file being the same after the first.
    const std::string stored = "[ConfigNames]\r\nConfig01=ALPHA\r\n[ALPHA]\r\nBorder=1\r\nContrast=5\r\n";
    WriteWholeFile(path, stored);
    const std::string unable = "Unable to write to " + path;
    // Runs a whole session against a file that can be read but not written. The save fails once
    // and the exit write fails once more, hence one error first and two after Close. No message
    // may claim that BETA was saved.
    auto useWhileUnwritable = [&] {
        Session s(path);
        EXPECT_EQ(s.P().SE_contrast.Value(), 5);  // reading still works
        s.Load("BETA");
        s.TypeInto(s.P().SE_contrast, "60");
        s.Press(s.P().BT_save);
        EXPECT_EQ(s.errors, std::vector<std::string>{unable});
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(s.P().LB_changed.Visible()) << "nothing was saved";
        // BETA showed 60, so the 5 proves that ALPHA was really loaded after the failed save.
        s.Load("ALPHA");  // the program goes on
        EXPECT_EQ(s.P().SE_contrast.Value(), 5);
        s.Close();
        EXPECT_EQ(s.errors, (std::vector<std::string>{unable, unable}));  // and at exit
    };

    // Held open by another program that lets others read it, not write it.
    {
        // Sharing is limited to reading, so an attempt to open the file for writing fails for as
        // long as this handle is open.
        HANDLE lock = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        SCOPED_TRACE("locked");
        useWhileUnwritable();
        ::CloseHandle(lock);
        EXPECT_EQ(ReadWholeFile(path), stored);
    }

    // Read-only, where the system enforces it (an administrator may write anyway).
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    // Finds out whether the attribute is enforced for this user. OPEN_EXISTING leaves the content
    // alone if the open succeeds, and the round is then skipped.
    HANDLE probe = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        SCOPED_TRACE("read-only");
        useWhileUnwritable();
        EXPECT_EQ(ReadWholeFile(path), stored);
    } else {
        ::CloseHandle(probe);
    }
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Configurations, AMalformedFileIsReadWithoutACrash) {
    std::string junk;
    // The seed is fixed, so the bytes are the same in each run and a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the bytes come from bit 16 upwards because the
    // lowest bits of such a generator repeat after short periods.
    unsigned state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        junk.push_back(char(state >> 16));
    }
    // At over 300000 characters the line is far longer than a 65536-character buffer. It stands
    // before the section of ALPHA, so the reader has to get past it.
    const std::string hugeLine = "Config02=" + std::string(300000, 'H') + "\r\n";
    // Three kinds of damage: plain noise, a name and a number far too long (100000 nines fit no
    // int), and doubled sections with empty keys, empty headers and lines without an equals sign.
    const std::string contents[] = {
        junk,
        "[ConfigNames]\r\nConfig01=ALPHA\r\n" + hugeLine + "[ALPHA]\r\nBorder=2\r\nNoise=" + std::string(100000, '9') +
            "\r\n",
        "[ConfigNames]\r\nConfig01=ALPHA\r\n[ConfigNames]\r\nConfig01=BETA\r\nConfig02=ALPHA\r\n[ALPHA]\r\nBorder=2\r\n"
        "[ALPHA]\r\nBorder=3\r\nConfig=\r\n=\r\n[\r\n]\r\n[]]\r\nno equals sign\r\n",
    };
    for (const std::string& content : contents) {
        // The start of the content tells in a failure message which input it was.
        SCOPED_TRACE(content.substr(0, 40));
        WriteWholeFile(path, content);
        Session s(path);
        const auto names = s.Names();
        // At most 30 entries plus one typed name, whatever the file claims.
        EXPECT_LE(names.size(), 31u);
        EXPECT_NE(std::find(names.begin(), names.end(), kBuiltIn), names.end());
        // Goes through the copy taken above, because a load can remove entries from the list
        // itself.
        for (const std::string& name : names) s.Load(name);
        // After all that a new name must still be usable. Whether the save is accepted is left
        // open, as the list may be full; what counts is that neither it nor the exit reports an
        // error.
        s.Load("AFTER");
        s.Press(s.P().BT_save);
        s.Close();
        EXPECT_TRUE(s.errors.empty()) << ::testing::PrintToString(s.errors);
    }
}

// Stand-alone folders inside the scratch folder play the Windows folder and the user's data
// folder, so the real ones are not touched.
TEST_F(Configurations, TheFileLivesInTheUsersFolderAndAnOlderOneIsTakenOverOnce) {
    const std::string windowsFolder = folder + "\\windows";
    const std::string userFolder = folder + "\\user data";
    ::CreateDirectoryA(windowsFolder.c_str(), nullptr);
    ::CreateDirectoryA(userFolder.c_str(), nullptr);
    const std::string userFile = ui::Utf8(app::SettingsFileIn(ui::Wide(userFolder), L"Lumigrab.ini"));
    // Called three times: with nothing to copy, with an older file to copy, and with a user file
    // already in place.
    const auto takeOver = [&] { app::TakeOverOlderSettings(ui::Wide(windowsFolder), ui::Wide(userFile), L"Lumigrab.ini"); };
    EXPECT_EQ(userFile, userFolder + "\\Lumigrab\\Lumigrab.ini");

    // Nothing to take over: no file, no folder yet; the first write makes both.
    takeOver();
    EXPECT_EQ(::GetFileAttributesA((userFolder + "\\Lumigrab").c_str()), INVALID_FILE_ATTRIBUTES);
    {
        // Starting and ending a session is enough: the exit write creates the folder and the file
        // with its three values.
        Session s(userFile);
    }
    EXPECT_EQ(SectionLines(userFile, "Configuration").size(), 3u);

    // An older installation's file is copied once, while the user has none.
    RemoveTree(userFolder + "\\Lumigrab");
    const std::string older = "[ConfigNames]\r\nConfig01=ANCIENT\r\n[ANCIENT]\r\nBorder=1\r\nNoise=40\r\n";
    // The older file is made read-only next. A plain copy would carry that attribute along, so the
    // save of NEW below also shows that the user's copy can be written.
    WriteWholeFile(windowsFolder + "\\Lumigrab.ini", older);
    ::SetFileAttributesA((windowsFolder + "\\Lumigrab.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    takeOver();
    EXPECT_EQ(ReadWholeFile(userFile), older);
    {
        Session s(userFile);
        EXPECT_EQ(s.P().CB_config.Text(), "ANCIENT");
        EXPECT_EQ(s.P().SE_Noise.Value(), 40);
        s.Load("NEW");
        s.Press(s.P().BT_save);
        EXPECT_TRUE(s.errors.empty());
    }
    // The older file is still there, but so is the user's. Another copy would wipe out NEW, whose
    // 13 keys are counted next.
    takeOver();
    EXPECT_EQ(SectionLines(userFile, "NEW").size(), 13u) << "the user's file is not replaced again";
    EXPECT_EQ(ReadWholeFile(windowsFolder + "\\Lumigrab.ini"), older);
}

}  // namespace
