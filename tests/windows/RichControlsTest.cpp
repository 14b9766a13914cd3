// The rich controls as the workflow uses them: spin-edit clamping and the typed
// limit, combo completion, Escape and exit order, colour button events, fader
// stop and click.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/Application.h"
#include "ui/ColorButton.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Unicode.h"
#include "ui/LookupComboBox.h"
#include "ui/SpinEdit.h"
#include "ui/TextFader.h"
#include "tests/windows/SystemOrder.h"

namespace {

// Drives real windows with sent and posted Windows messages, then compares what the controls
// report, what their native windows hold and which events fired. One fixture owns the application,
// a form and a spare edit that takes the focus away; two fixtures built on it add a filled combo
// box and a colour button. Handlers append to a shared event list, so the order of events is
// checked along with their number. Sent messages act at once, while posted ones wait for a loop:
// the test's own pumping, or the one that runs while a picker or dialog is open.
constexpr char kTestRegKey[] = "Software\\Lumigrab\\ColorPickerTest";

// Base fixture. Controls made in a test body or in a derived fixture are gone before this
// destructor checks the collected errors, so errors raised while they are torn down are caught as
// well.
class RichControls : public ::testing::Test {
protected:
    // The form is shown and its first messages are handled before a test starts, because focus can
    // only go to a visible window.
    RichControls() {
        app.showError = [this](const std::string& message) { errors.push_back(message); };
        form.Show();
        app.ProcessMessages();
    }
    ~RichControls() override { EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors); }

    // Replaces the enter and exit handlers already set on the control. A test that needs its own
    // onExit must set it after this call, and then no exit lines are logged.
    void Track(ui::Control& c) {
        c.onEnter = [this, &c] { events.push_back("enter " + c.Name()); };
        c.onExit = [this, &c] { events.push_back("exit " + c.Name()); };
    }
    // Delivers characters straight to the window procedure, past the message loop and without
    // key-down messages. The cast keeps bytes above 127 from being sign-extended into a wrong
    // character code.
    static void Type(HWND window, const std::string& text) {
        for (char ch : text) ::SendMessageA(window, WM_CHAR, WPARAM(static_cast<unsigned char>(ch)), 0);
    }
    // Reads the native window's text, which can be checked apart from the control's own Text().
    // Text beyond 255 characters is cut.
    static std::string WindowText(HWND window) {
        char text[256] = {};
        ::GetWindowTextA(window, text, sizeof text);
        return text;
    }
    // Handles messages until the condition holds, and returns false on timeout. The condition is
    // tested before the clock, so one that already holds succeeds without pumping. The unsigned
    // subtraction stays right when the tick count wraps round.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
        const DWORD start = ::GetTickCount();
        while (!done()) {
            if (::GetTickCount() - start > timeoutMs) return false;
            app.ProcessMessages();
            ::Sleep(5);
        }
        return true;
    }

    // The order of these members matters: the form is created by the application and the edit is
    // placed on the form, so each needs the one before it.
    ui::Application app{"RichControlsTest"};
    ui::Form& form = app.CreateForm<ui::Form>("TF_RichControlsTest", "Form", "Rich controls", 400, 300);
    // Takes the focus when a test wants another control to be left.
    ui::Edit elsewhere{form, "Elsewhere", {300, 250, 90, 21}};
    std::vector<std::string> events;
    // Must be empty when the fixture is destroyed; a test that provokes errors on purpose checks
    // them and then clears the list.
    std::vector<std::string> errors;
};

// Spin edits

TEST_F(RichControls, SpinEditTakesAtMostFourTypedCharactersOfDigitsAndSign) {
    // Range -5000 to 5000, step 50, starting at 0.
    ui::SpinEdit contrast(form, "SE_contrast", {8, 208, 62, 21}, -5000, 5000, 50, 0);
    contrast.SetFocus();
    ::SendMessageA(contrast.EditHandle(), EM_SETSEL, 0, -1);
    // "-" and "5" go in, "a" is refused, and the two zeros fill the four places. The "." is
    // refused as a character, and the last "0" and "7" because the box is full.
    Type(contrast.EditHandle(), "-5a00.07");
    EXPECT_EQ(WindowText(contrast.EditHandle()), "-500");
    EXPECT_EQ(contrast.Value(), -500);
    // Past the limit only by the buttons.
    contrast.SetValue(4950);
    ::SendMessageA(contrast.EditHandle(), WM_KEYDOWN, VK_UP, 0);
    ::SendMessageA(contrast.EditHandle(), WM_KEYDOWN, VK_UP, 0);
    // The first step goes from 4950 to 5000 and the second has no room left, so the value stays at
    // the maximum.
    EXPECT_EQ(contrast.Text(), "5000");
    contrast.SetValue(-4950);
    ::SendMessageA(contrast.EditHandle(), WM_KEYDOWN, VK_DOWN, 0);
    // Five characters, one more than typing allows: the limit applies to typed input and not to
    // values the control writes itself.
    EXPECT_EQ(WindowText(contrast.EditHandle()), "-5000");
}

TEST_F(RichControls, SpinEditExitSeesTheTypedValueThenClamps) {
    ui::SpinEdit noise(form, "SE_Noise", {281, 208, 62, 21}, 0, 300, 10);
    Track(noise);
    std::vector<int> seenOnExit;
    // Takes the place of the exit handler set by Track and records the value at the moment of
    // exit, before clamping.
    noise.onExit = [&] { seenOnExit.push_back(noise.Value()); };
    noise.SetFocus();
    ::SendMessageA(noise.EditHandle(), EM_SETSEL, 0, -1);
    Type(noise.EditHandle(), "999");
    elsewhere.SetFocus();
    // The handler sees the raw 999; only after it returns is the value brought down to the maximum
    // of 300.
    EXPECT_EQ(seenOnExit, std::vector<int>{999});
    EXPECT_EQ(noise.Value(), 300);
    EXPECT_EQ(WindowText(noise.EditHandle()), "300");

    noise.SetFocus();
    ::SendMessageA(noise.EditHandle(), EM_SETSEL, 0, -1);
    // The whole text is selected, so an accepted character would replace it. A refused one must
    // leave the selected text as it was.
    Type(noise.EditHandle(), "x");
    EXPECT_EQ(WindowText(noise.EditHandle()), "300");
    ::SetWindowTextA(noise.EditHandle(), "");  // the user clears the box
    elsewhere.SetFocus();
    EXPECT_EQ(seenOnExit.back(), 0);  // no number reads as the minimum
    EXPECT_EQ(noise.Text(), "0");
}

// The control is a box with an edit window inside it, so focus can arrive through the box or
// directly in the edit. Both ways must count as one entry, and the hand-over between the two must
// not add events.
TEST_F(RichControls, SpinEditEntryAndExitFireOnceWhereverTheFocusLands) {
    ui::SpinEdit contrast(form, "SE_contrast", {8, 208, 62, 21}, -5000, 5000, 50, 0);
    Track(contrast);
    contrast.SetFocus();  // the box hands the focus to its edit part
    elsewhere.SetFocus();
    ::SetFocus(contrast.EditHandle());
    elsewhere.SetFocus();
    EXPECT_EQ(events, (std::vector<std::string>{"enter SE_contrast", "exit SE_contrast", "enter SE_contrast",
                                                "exit SE_contrast"}));
}

TEST_F(RichControls, SpinEditProgramValuesAreClampedWithoutEvents) {
    ui::SpinEdit gif(form, "RX_int_gif", {261, 276, 71, 21}, 100, 30000, 10, 100);
    int changes = 0;
    gif.onChange = [&] { ++changes; };
    // 10 lies below the minimum of 100 and 99999 above the maximum of 30000. Both are clamped at
    // once, without waiting for an exit as typed values do.
    gif.SetValue(10);
    EXPECT_EQ(WindowText(gif.EditHandle()), "100");
    gif.SetValue(99999);
    EXPECT_EQ(gif.Value(), 30000);
    EXPECT_EQ(changes, 0);
    gif.SetEnabled(false);
    // Disabling the control must reach the inner edit window, or the user could still type into
    // it.
    EXPECT_FALSE(::IsWindowEnabled(gif.EditHandle()));
    gif.SetTag(7);
    EXPECT_EQ(gif.Tag(), 7);
}

TEST_F(RichControls, SpinButtonsStepFocusTheBoxAndFireOneChangeEach) {
    ui::SpinEdit cap(form, "RX_int_cap", {152, 276, 71, 21}, 10, 10000, 10, 10);
    Track(cap);
    int changes = 0;
    cap.onChange = [&] { ++changes; };
    // The arrows are a separate native up-down window inside the control, found by its class.
    HWND spin = ::FindWindowExA(cap.Handle(), nullptr, UPDOWN_CLASSA, nullptr);
    ASSERT_TRUE(spin);
    RECT r;
    ::GetClientRect(spin, &r);
    // The release follows the press with no messages pumped in between, so the arrows' auto-repeat
    // cannot add steps of its own.
    auto press = [&](int y) {
        ::SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, y));
        ::SendMessageA(spin, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, y));
    };
    press(2);  // upper arrow
    press(2);
    // Starts at 10 and steps by 10: two presses up give 30, and the one down gives 20, which makes
    // three changes in all.
    EXPECT_EQ(cap.Value(), 30);
    press(r.bottom - 2);
    EXPECT_EQ(cap.Value(), 20);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(cap.Focused());
    // Three presses but one entry, since the later ones find the box already focused.
    EXPECT_EQ(events, std::vector<std::string>{"enter RX_int_cap"});
}

// The look-up combo box

class LookupComboTest : public RichControls {
protected:
    LookupComboTest() {
        // Added out of order on purpose. Sorted, they are ALPHA 0, BRAVO 1, GRAY WITH HIGH
        // CONTRAST 2 and ZULU 3, the indexes the tests rely on.
        for (const char* name : {"ZULU", "GRAY WITH HIGH CONTRAST", "ALPHA", "BRAVO"}) box.AddItem(name);
        box.SetItemIndex(box.IndexOf("GRAY WITH HIGH CONTRAST"));
    }
    // Asks for the selection through pointers, which gives both ends in full; the end is the
    // position after the last selected character.
    std::pair<DWORD, DWORD> EditSelection() const {
        DWORD start = 0, end = 0;
        ::SendMessageA(box.EditHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    ui::LookupComboBox box{form, "CB_config", {8, 40, 223, 21}};
};

// Blanks, "_", "-" and accented capitals are where the system's lists put them, not
// where their byte values would.
TEST_F(RichControls, LookupItemsSortAsTheSystemsSortedListsDo) {
    // The first accented text is split in two literals because the C of COLE is a hex digit and
    // would otherwise be read as part of the escape.
    const std::vector<std::string> texts{"b",  "A_B", "a-c", "AB",  "\xC3\x89" "COLE", "Ecole", "ez", "_x",
                                         "-y", "1",   "a b", "Zed", "F",                "\xC3\x89T\xC3\x89"};
    const std::vector<std::string> expected = wintest::AsTheSystemSortsThem(texts);
    std::vector<std::string> byFoldedBytes = texts;
    std::sort(byFoldedBytes.begin(), byFoldedBytes.end(),
              [](const std::string& a, const std::string& b) { return ui::CompareIgnoringCase(a, b) < 0; });
    // Guards the test itself: if a plain case-folded byte sort gave the same order, the checks
    // below would pass without proving which order the box uses.
    ASSERT_NE(expected, byFoldedBytes) << "the texts would not tell the orders apart";

    ui::LookupComboBox box{form, "CB_config", {8, 40, 223, 21}};
    for (const std::string& text : texts) box.AddItem(text);
    // The box's own items and those in the native list are read separately. They must agree
    // position by position, because one index is used for both.
    std::vector<std::string> items, shown;
    for (int i = 0; i < box.ItemCount(); ++i) {
        items.push_back(box.Item(i));
        wchar_t item[64] = {};
        ::SendMessageW(box.Handle(), CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item));
        // Read as wide text and converted to UTF-8, so accented letters do not depend on the
        // system's ANSI code page.
        shown.push_back(ui::Utf8(item));
    }
    EXPECT_EQ(items, expected);
    EXPECT_EQ(shown, expected);
}

TEST_F(LookupComboTest, ItemsAreSortedInTheListToo) {
    ASSERT_EQ(box.ItemCount(), 4);
    const std::vector<std::string> expected{"ALPHA", "BRAVO", "GRAY WITH HIGH CONTRAST", "ZULU"};
    for (int i = 0; i < 4; ++i) {
        char item[64] = {};
        ::SendMessageA(box.Handle(), CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item));
        EXPECT_EQ(item, expected[std::size_t(i)]);
    }
    EXPECT_EQ(box.ItemIndex(), 2);
    // The look-up ignores case.
    EXPECT_EQ(box.IndexOf("bravo"), 1);
}

TEST_F(LookupComboTest, TypingCompletesAndSelectsTheTail) {
    box.SetFocus();
    ::SendMessageA(box.EditHandle(), EM_SETSEL, 0, -1);
    Type(box.EditHandle(), "br");
    // The typed letters keep their case, and the rest comes from the item BRAVO.
    EXPECT_EQ(WindowText(box.EditHandle()), "brAVO");
    // Characters 2 to 5, the added "AVO", are selected, so the next typed letter replaces them
    // instead of being inserted before them.
    EXPECT_EQ(EditSelection(), (std::pair<DWORD, DWORD>{2, 5}));
    Type(box.EditHandle(), "avo");
    // Once the whole name is typed, the text takes the item's own spelling.
    EXPECT_EQ(box.Text(), "BRAVO");
    EXPECT_EQ(box.ItemIndex(), 1);
}

TEST_F(LookupComboTest, EscapePutsBackTheTextFromEntry) {
    box.SetFocus();
    ::SendMessageA(box.EditHandle(), EM_SETSEL, 0, -1);
    // Matches no item, so nothing is completed and the text stays as typed until Escape.
    Type(box.EditHandle(), "new name");
    ASSERT_EQ(box.Text(), "new name");
    ::SendMessageA(box.EditHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    ::SendMessageA(box.EditHandle(), WM_CHAR, VK_ESCAPE, 0);
    EXPECT_EQ(WindowText(box.EditHandle()), "GRAY WITH HIGH CONTRAST");
    EXPECT_EQ(box.ItemIndex(), 2);
}

TEST_F(LookupComboTest, ExitRunsBeforeTheTextSnapsToAnItem) {
    std::string seen;
    box.onExit = [&] { seen = box.Text(); };
    box.SetFocus();
    ::SendMessageA(box.EditHandle(), EM_SETSEL, 0, -1);
    // Completion turns this into "zuLU" with "LU" selected; the Backspace that follows deletes
    // just that selection.
    Type(box.EditHandle(), "zu");
    ::SendMessageA(box.EditHandle(), WM_CHAR, VK_BACK, 0);  // drops the completed tail
    ASSERT_EQ(box.Text(), "zu");
    elsewhere.SetFocus();
    EXPECT_EQ(seen, "zu");
    // The exit handler was given "zu"; afterwards the box settles on the item that begins with it.
    EXPECT_EQ(WindowText(box.EditHandle()), "ZULU");
}

TEST_F(LookupComboTest, AnExitHandlerThatAddsTheNameKeepsIt) {
    // Runs while the typed text is still there. By adding and selecting the name first, it gives
    // the box a matching item to settle on.
    box.onExit = [&] { box.SetItemIndex(box.AddItem("DELTA")); };
    box.SetFocus();
    ::SendMessageA(box.EditHandle(), EM_SETSEL, 0, -1);
    Type(box.EditHandle(), "delta");
    elsewhere.SetFocus();
    EXPECT_EQ(box.Text(), "DELTA");
    // DELTA sorts between BRAVO and GRAY WITH HIGH CONTRAST, so it takes index 2 and the count
    // rises from 4 to 5.
    EXPECT_EQ(box.ItemIndex(), 2);
    EXPECT_EQ(int(::SendMessageA(box.Handle(), CB_GETCOUNT, 0, 0)), 5);
}

// An exception from an exit handler must end up in the application's error display and must not
// stop the focus change or the work that follows the handler.
TEST_F(LookupComboTest, AFailingExitHandlerIsReportedAndTheBoxStillSnaps) {
    ui::SpinEdit spin(form, "SE_Noise", {8, 208, 62, 21}, 0, 300, 10);
    box.onExit = [] { throw std::runtime_error("Unable to write to Lumigrab.ini"); };
    spin.onExit = [] { throw std::runtime_error("Unable to write to Lumigrab.ini"); };
    box.SetFocus();
    ::SendMessageA(box.EditHandle(), EM_SETSEL, 0, -1);
    Type(box.EditHandle(), "q");
    spin.SetFocus();
    // No item begins with "q", so the box falls back to its first item.
    EXPECT_EQ(box.Text(), "ALPHA");
    EXPECT_TRUE(spin.Focused());
    ::SendMessageA(spin.EditHandle(), EM_SETSEL, 0, -1);
    Type(spin.EditHandle(), "999");
    elsewhere.SetFocus();
    EXPECT_EQ(spin.Text(), "300");
    EXPECT_EQ(errors.size(), 2u);
    // Both errors were expected, one from each control; without this the fixture's destructor
    // would fail the test.
    errors.clear();
}

TEST_F(LookupComboTest, EnterReachesKeyPressAndAltDownTogglesTheList) {
    std::vector<int> keys;
    box.onKeyPress = [&](char& key) { keys.push_back(key); };
    box.SetFocus();
    ::SendMessageA(box.EditHandle(), WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(keys, std::vector<int>{13});
    EXPECT_EQ(box.Text(), "GRAY WITH HIGH CONTRAST");

    // Bit 29 of a key message's LPARAM says that Alt is held down.
    constexpr LPARAM kAltDown = LPARAM(1) << 29;
    ::SendMessageA(box.EditHandle(), WM_SYSKEYDOWN, VK_DOWN, kAltDown);
    EXPECT_TRUE(box.DroppedDown());
    ::SendMessageA(box.EditHandle(), WM_SYSKEYDOWN, VK_DOWN, kAltDown);
    EXPECT_FALSE(box.DroppedDown());
}

TEST_F(LookupComboTest, EnterAndEscapeReachTheBoxThroughTheMessageLoop) {
    std::vector<int> keys;
    box.onKeyPress = [&](char& key) { keys.push_back(key); };
    box.SetFocus();
    ::SendMessageA(box.EditHandle(), EM_SETSEL, 0, -1);
    Type(box.EditHandle(), "zz");
    // Typing "zz" has also gone through the key handler, so its keys are dropped before Enter and
    // Escape are tested.
    keys.clear();
    // Posted rather than sent, so the keys pass through the application's loop. It must turn them
    // into characters for the box and not use them up as form navigation.
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        ::PostMessageA(box.EditHandle(), WM_KEYDOWN, key, 1);
        ::PostMessageA(box.EditHandle(), WM_KEYUP, key, LPARAM(0xC0000001));
    }
    app.ProcessMessages();
    EXPECT_EQ(keys, (std::vector<int>{13, 27}));
    // Enter did not make "zz" the text to go back to: Escape still restores what was there on
    // entry.
    EXPECT_EQ(box.Text(), "GRAY WITH HIGH CONTRAST");
}

TEST_F(RichControls, TabVisitsEachRichControl) {
    ui::Edit first(form, "First", {8, 8, 60, 21});
    ui::SpinEdit spin(form, "SE_Noise", {8, 40, 62, 21}, 0, 300, 10);
    ui::LookupComboBox combo(form, "CB_config", {8, 72, 150, 21});
    ui::ColorButton button(form, "CB_outer", {8, 104, 33, 21}, ui::colors::Black);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&spin, &combo, &button}) Track(*c);
    first.SetFocus();
    // Each Tab goes to whichever window has the focus at that moment, which for the spin edit and
    // the combo box is the edit part inside. Three steps lead from the first edit to the colour
    // button.
    for (int i = 0; i < 3; ++i) {
        ::PostMessageA(::GetFocus(), WM_KEYDOWN, VK_TAB, 1);
        app.ProcessMessages();
    }
    // The button has no exit entry because the focus is still on it.
    EXPECT_EQ(events, (std::vector<std::string>{"enter SE_Noise", "exit SE_Noise", "enter CB_config",
                                                "exit CB_config", "enter CB_outer"}));
    EXPECT_TRUE(button.Focused());
}

TEST_F(LookupComboTest, FocusEventsFireOncePerVisit) {
    Track(box);
    box.SetFocus();
    elsewhere.SetFocus();
    EXPECT_EQ(events, (std::vector<std::string>{"enter CB_config", "exit CB_config"}));
}

// The colour button

class ColorButtonTest : public RichControls {
protected:
    // Removes custom colours that an interrupted run may have left in the registry, since the
    // pickers would show them. If the key is missing, the call merely fails.
    ColorButtonTest() {
        ::RegDeleteKeyA(HKEY_CURRENT_USER, kTestRegKey);
        button.SetRegKey(kTestRegKey);
        button.onClick = [this] { events.push_back("click"); };
        button.onBeforeDropDown = [this] { events.push_back("before drop-down"); };
    }
    ~ColorButtonTest() override { ::RegDeleteKeyA(HKEY_CURRENT_USER, kTestRegKey); }

    // Presses 4 pixels in from the right edge, on the arrow part. The sent message returns only
    // after the picker has closed, so tests check the outcome on the next line and must arrange
    // the picker's input beforehand through OnOpen.
    void ClickArrow() {
        const LPARAM at = MAKELPARAM(button.Width() - 4, button.Height() / 2);
        ::SendMessageA(button.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    }
    // What the picker gets once it has opened.
    void OnOpen(std::function<void(HWND picker)> act) {
        // Keeps its own copy of the action, because the lambda passed in is gone by the time the
        // picker opens. A second OnOpen replaces the first. The actions post their messages, for
        // the picker's loop to handle once it runs.
        button.onDropDown = [this, act] {
            events.push_back("open");
            act(button.PickerWindow());
        };
    }
    // Gives the middle of the item's rectangle, packed as a mouse message carries it, so the tests
    // follow the layout if cell sizes change.
    static LPARAM CentreOf(ui::PickerItem item) {
        const ui::PickerRect r = ui::PickerLayout::ItemRect(item);
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    ui::ColorButton button{form, "CB_inner", {176, 88, 33, 21}, ui::colors::White};
};

TEST_F(ColorButtonTest, ProgramColourChangesFireNoEvent) {
    button.SetActiveColor(RGB(1, 2, 3));
    EXPECT_EQ(button.ActiveColor(), RGB(1, 2, 3));
    // Pumps once more so that an event posted for later would show up as well.
    app.ProcessMessages();
    EXPECT_TRUE(events.empty());
}

TEST_F(ColorButtonTest, FaceClickFiresClickOnly) {
    ::SendMessageA(button.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageA(button.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(events, std::vector<std::string>{"click"});
    EXPECT_EQ(button.ActiveColor(), ui::colors::White);
}

TEST_F(ColorButtonTest, ChoosingACellSetsTheColourAndFiresClickAfterTheDropDownEvent) {
    OnOpen([](HWND picker) {
        ASSERT_TRUE(picker);
        // Standard cell 16 is pure red. The mouse is moved there before the release, as with a
        // real choice.
        const LPARAM red = CentreOf(ui::PickerItem::Standard(16));
        ::PostMessageA(picker, WM_MOUSEMOVE, 0, red);
        ::PostMessageA(picker, WM_LBUTTONUP, 0, red);
    });
    ClickArrow();
    EXPECT_EQ(events, (std::vector<std::string>{"before drop-down", "open", "click"}));
    EXPECT_EQ(button.ActiveColor(), RGB(255, 0, 0));
    EXPECT_FALSE(button.PickerWindow());
}

TEST_F(ColorButtonTest, KeysMoveOverTheGridAndEnterChooses) {
    // The keys go to the button's window, not the picker's, and still steer the open picker.
    OnOpen([this](HWND) {
        // From White (last standard cell): up to Gray-25%, Gray-40%, then left to Violet.
        for (WPARAM key : {VK_UP, VK_UP, VK_LEFT, VK_RETURN}) ::PostMessageA(button.Handle(), WM_KEYDOWN, key, 0);
    });
    ClickArrow();
    EXPECT_EQ(button.ActiveColor(), RGB(0x80, 0x00, 0x80));
    EXPECT_EQ(events.back(), "click");
}

TEST_F(ColorButtonTest, EscapeAndClicksElsewhereCloseWithoutAChange) {
    OnOpen([](HWND picker) { ::PostMessageA(picker, WM_KEYDOWN, VK_ESCAPE, 0); });
    ClickArrow();
    // The point is relative to the picker, so negative coordinates lie outside it.
    OnOpen([](HWND picker) { ::PostMessageA(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-20, -20)); });
    ClickArrow();
    // Neither round ends in a "click", which is how a cancelled picker differs from a choice.
    EXPECT_EQ(events, (std::vector<std::string>{"before drop-down", "open", "before drop-down", "open"}));
    EXPECT_EQ(button.ActiveColor(), ui::colors::White);
}

TEST_F(ColorButtonTest, AutomaticGivesBlack) {
    OnOpen([](HWND picker) { ::PostMessageA(picker, WM_LBUTTONUP, 0, CentreOf(ui::PickerItem::Automatic())); });
    ClickArrow();
    EXPECT_EQ(button.ActiveColor(), ui::colors::Black);
    EXPECT_EQ(events.back(), "click");
}

TEST_F(ColorButtonTest, DisabledButtonOpensNothing) {
    button.SetEnabled(false);
    // Only matters if the picker opens after all: Escape then closes it, and the test fails on its
    // events instead of hanging.
    OnOpen([](HWND picker) { ::PostMessageA(picker, WM_KEYDOWN, VK_ESCAPE, 0); });
    button.DropDown();
    EXPECT_TRUE(events.empty());
    button.SetEnabled(true);
    EXPECT_TRUE(button.Enabled());
}

TEST_F(ColorButtonTest, PickerLeavesTheFocusWhereItWas) {
    Track(elsewhere);
    elsewhere.SetFocus();
    OnOpen([](HWND picker) { ::PostMessageA(picker, WM_KEYDOWN, VK_RETURN, 0); });
    ClickArrow();
    EXPECT_TRUE(elsewhere.Focused());
    // Enter at once chooses the current colour, and that still counts as a click. The missing
    // "exit Elsewhere" shows that the focus did not leave even for a moment.
    EXPECT_EQ(events, (std::vector<std::string>{"enter Elsewhere", "before drop-down", "open", "click"}));
}

TEST_F(ColorButtonTest, OtherColorsUsesTheDialogAndKeepsItsCustomColours) {
    OnOpen([](HWND picker) { ::PostMessageA(picker, WM_LBUTTONUP, 0, CentreOf(ui::PickerItem::Other())); });
    ui::Color initial = 0;
    // Stands in for the system dialog. It receives the button's current colour and the custom
    // colours, which it may change; an empty result means cancelled.
    button.colorDialog = [&](HWND, ui::Color start, ui::CustomColors& custom) -> std::optional<ui::Color> {
        initial = start;
        custom[0] = RGB(10, 20, 30);
        return RGB(10, 20, 30);
    };
    ClickArrow();
    EXPECT_EQ(initial, ui::colors::White);
    EXPECT_EQ(button.ActiveColor(), RGB(10, 20, 30));
    EXPECT_EQ(events.back(), "click");
    // Read back from the registry, which shows that the changed custom colour was saved and not
    // just kept in the button.
    EXPECT_EQ(ui::LoadCustomColors(kTestRegKey)[0], RGB(10, 20, 30));

    // A cancelled dialog changes nothing; the next picker shows the saved custom colour.
    events.clear();
    button.colorDialog = [](HWND, ui::Color, ui::CustomColors&) -> std::optional<ui::Color> { return std::nullopt; };
    OnOpen([](HWND picker) { ::PostMessageA(picker, WM_CHAR, 'o', 0); });
    ClickArrow();
    EXPECT_EQ(events, (std::vector<std::string>{"before drop-down", "open"}));
    OnOpen([](HWND picker) { ::PostMessageA(picker, WM_LBUTTONUP, 0, CentreOf(ui::PickerItem::Custom(0))); });
    // Back to White first, so that the final colour can only have come from the custom cell.
    button.SetActiveColor(ui::colors::White);
    ClickArrow();
    EXPECT_EQ(button.ActiveColor(), RGB(10, 20, 30));
}

// Looks for a visible window of the system's dialog class and cancels it as its Cancel button
// would. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK CancelColorDialog(HWND window, LPARAM found) {
    char cls[32] = {};
    ::GetClassNameA(window, cls, sizeof cls);
    if (std::string(cls) == "#32770" && ::IsWindowVisible(window)) {
        ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

TEST_F(ColorButtonTest, OtherColorsOpensTheSystemDialog) {
    // Static because the timer callback captures nothing and could not reach a local. It is reset
    // below since it keeps its value when the test is repeated in one process.
    static bool found = false;
    found = false;
    OnOpen([](HWND picker) { ::PostMessageA(picker, WM_CHAR, 'O', 0); });
    // The dialog runs its own loop; a timer finds it and cancels it.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        // Tried again at every tick until the dialog is visible, and then no more, so that Cancel
        // is posted once.
        if (!found) ::EnumThreadWindows(::GetCurrentThreadId(), CancelColorDialog, reinterpret_cast<LPARAM>(&found));
    });
    ClickArrow();
    ::KillTimer(nullptr, timer);
    // Without this check, a dialog that did not open would pass for a cancelled one.
    EXPECT_TRUE(found);
    EXPECT_EQ(button.ActiveColor(), ui::colors::White);
    EXPECT_EQ(events, (std::vector<std::string>{"before drop-down", "open"}));
}

// The fading text

TEST_F(RichControls, FaderCyclesStopsOnItsLineAndReportsClicks) {
    ui::TextFader fader(form, "TF_im_saved", {4, 1, 122, 15});
    fader.SetTextColor(ui::colors::Navy);
    fader.SetLines({"Image not saved!", ""});
    fader.SetLineDelay(20);
    EXPECT_EQ(fader.LineDelay(), 20);
    int clicks = 0;
    fader.onClick = [&] { ++clicks; };

    fader.SetActive(true);
    ASSERT_TRUE(PumpUntil([&] { return fader.CurrentLine() == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return fader.CurrentLine() == 0 && fader.FadePercent() > 0; }));
    fader.SetActive(false);
    const std::size_t stoppedAt = fader.CurrentLine();
    EXPECT_EQ(fader.FadePercent(), 0);
    const DWORD start = ::GetTickCount();
    // Used as a timed pump: it handles messages for 300 ms, in which a timer left running would
    // move the line or the fade.
    PumpUntil([&] { return ::GetTickCount() - start > 300; });
    EXPECT_EQ(fader.CurrentLine(), stoppedAt);
    EXPECT_EQ(fader.FadePercent(), 0);

    ::SendMessageA(fader.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
    ::SendMessageA(fader.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
    EXPECT_EQ(clicks, 1);
}

TEST_F(RichControls, FaderDrawsTheStandingLineInTheFullTextColour) {
    ui::TextFader fader(form, "TextFader1", {124, 2, 307, 72});
    fader.SetColor(ui::colors::White);
    fader.SetTextColor(ui::colors::Navy);
    fader.SetLines({"Questions, Comments or Bugs? ", ""});
    // Paints into a bitmap in memory, so the result does not depend on what covers the window. The
    // bitmap is made to match the screen, because one made to match a fresh memory DC would be
    // monochrome.
    auto countTextPixels = [&] {
        HDC screen = ::GetDC(nullptr);
        ui::UniqueMemoryDc memory(::CreateCompatibleDC(screen));
        ui::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen, 307, 72));
        ::ReleaseDC(nullptr, screen);
        // Declared after the DC and the bitmap so that it is destroyed first and the bitmap is
        // deselected before it is deleted.
        ui::SelectGuard select(memory.Get(), bitmap.Get());
        fader.Paint(memory.Get());
        int count = 0;
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 307; ++x) count += ::GetPixel(memory.Get(), x, y) == ui::colors::Navy;
        return count;
    };
    // Only exact Navy counts, so text blended with the white background gives nothing. The fader
    // was not switched on, so its first line must stand there unfaded.
    EXPECT_GT(countTextPixels(), 20);
}

}  // namespace
