// The widget behaviours the workflow relies on: focus events for every focus move,
// change events only for the user's changes, the page guard, errors out of handlers.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/windows/ChildProcess.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/PageControl.h"

namespace {

// Shared ground for the tests: an application with one shown form, and two lists that record what
// handlers and error reports do. The controls a test creates are locals of its body, so they are
// destroyed before the form and before the lists their handlers write to.
class Widgets : public ::testing::Test {
protected:
    Widgets() {
        // Errors are collected instead of shown, which lets a test compare the messages and keeps
        // a dialog from halting the run.
        app.showError = [this](const std::string& message) { errors.push_back(message); };
        form.Show();
        app.ProcessMessages();
    }
    // The handlers keep a reference to the control, so it must outlive them. They also take the
    // place of any enter and exit handlers set earlier.
    void Track(ui::Control& c) {
        c.onEnter = [this, &c] { events.push_back("enter " + c.Name()); };
        c.onExit = [this, &c] { events.push_back("exit " + c.Name()); };
    }

    ui::Application app{"WidgetTest"};
    ui::Form& form = app.CreateForm<ui::Form>("TF_WidgetTest", "Form", "Widgets", 400, 300);
    std::vector<std::string> events;
    std::vector<std::string> errors;
};

TEST_F(Widgets, ProgramFocusMovesFireExitThenEnter) {
    ui::Panel panel(form, "Panel", {0, 0, 400, 300}, ui::BevelKind::Lowered);
    ui::Edit first(panel, "First", {8, 8, 100, 21});
    ui::ComboBox editable(panel, "Editable", {8, 40, 100, 21}, ui::ComboStyle::DropDown);
    ui::ComboBox list(panel, "List", {8, 72, 100, 21}, ui::ComboStyle::DropDownList);
    ui::Button button(panel, "Button", {8, 104, 100, 21}, "Go");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&first, &editable, &list, &button}) Track(*c);

    first.SetFocus();
    editable.SetFocus();  // the focus ends on the combo box's inner edit
    list.SetFocus();
    button.SetFocus();
    first.SetFocus();
    // The first move has no exit before it, because no tracked control had the focus yet. The
    // combo box with an inner edit must report one enter and one exit like the others, although
    // the focus sits in a child window.
    EXPECT_EQ(events, (std::vector<std::string>{"enter First", "exit First", "enter Editable", "exit Editable",
                                                "enter List", "exit List", "enter Button", "exit Button",
                                                "enter First"}));
    EXPECT_TRUE(first.Focused());
    EXPECT_FALSE(editable.Focused());
}

TEST_F(Widgets, HidingTheFocusedControlFiresItsExit) {
    ui::Edit edit(form, "Edit", {8, 8, 100, 21});
    Track(edit);
    edit.SetFocus();
    edit.Hide();
    EXPECT_EQ(events, (std::vector<std::string>{"enter Edit", "exit Edit"}));
}

TEST_F(Widgets, DropDownChangeFiresOnlyForTheUser) {
    ui::ComboBox list(form, "List", {8, 8, 150, 21}, ui::ComboStyle::DropDownList);
    list.SetItems({"WITHOUT", "1 BORDER", "2 BORDERS"});
    int changes = 0;
    list.onChange = [&] { ++changes; };
    // Index 2 and then the text of item 1 are both set from code. The selection must follow while
    // the change count stays at zero.
    list.SetItemIndex(2);
    list.SetText("1 BORDER");
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(changes, 0);

    // The key message starts from item 1, so one step down gives item 2 and exactly one change.
    list.SetFocus();
    ::SendMessageA(list.Handle(), WM_KEYDOWN, VK_DOWN, 0);  // the user steps to the next item
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(changes, 1);
}

TEST_F(Widgets, PageGuardSeesOnlyUserChangesAndCanRefuse) {
    ui::PageControl pages(form, "Pages", {0, 0, 373, 280});
    pages.SetTabWidth(160);
    ui::TabSheet& a = pages.AddPage("A", "Configuration");
    ui::TabSheet& b = pages.AddPage("B", "Capture");
    ui::Edit onA(a, "OnA", {8, 8, 100, 21});
    Track(onA);
    bool allow = true;
    // The guard returns the current value of allow, so the test can switch between refusing and
    // permitting without setting a new handler.
    pages.onChanging = [&] { events.push_back("changing"); return allow; };
    pages.onChange = [&] { events.push_back("change"); };

    // Going to page 1 and back from code must reach neither handler. The round trip also leaves
    // page A active for the clicks below.
    pages.SetActivePage(1);
    pages.SetActivePage(0);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(a.Visible());

    // Clicks the middle of a tab, in the client coordinates the tab control reports, then runs the
    // message loop so that anything the click posted is handled before the checks.
    auto clickTab = [&](int index) {
        RECT r;
        ::SendMessageA(pages.Handle(), TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ::SendMessageA(pages.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageA(pages.Handle(), WM_LBUTTONUP, 0, at);
        app.ProcessMessages();
    };
    onA.SetFocus();
    ASSERT_TRUE(onA.Focused());
    events.clear();
    allow = false;
    clickTab(1);
    EXPECT_EQ(pages.ActivePageIndex(), 0);
    EXPECT_TRUE(a.Visible());
    // The refused click must ask the guard once and announce no change. Counting these two names
    // leaves focus events in the same list out of the check.
    EXPECT_EQ(std::count(events.begin(), events.end(), "changing"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "change"), 0);

    events.clear();
    allow = true;
    // The expected exit of OnA below depends on the focus still being there after the refused
    // click.
    EXPECT_TRUE(onA.Focused());
    clickTab(1);
    EXPECT_EQ(pages.ActivePageIndex(), 1);
    EXPECT_TRUE(b.Visible());
    EXPECT_FALSE(a.Visible());
    // The control on the page that went away was left before the change event.
    const std::vector<std::string> expected{"changing", "exit OnA", "change"};
    // Enter events of OnA are dropped, so the focus returning to it on the way is tolerated. A
    // second exit, or a change before the exit, still fails the comparison.
    std::vector<std::string> relevant;
    for (const auto& e : events)
        if (e != "enter OnA") relevant.push_back(e);
    EXPECT_EQ(relevant, expected) << ::testing::PrintToString(events);
}

TEST_F(Widgets, AnErrorInAHandlerIsReportedAndTheProgramGoesOn) {
    ui::Button button(form, "Button", {8, 8, 100, 21}, "Fail");
    int clicks = 0;
    button.onClick = [&] {
        ++clicks;
        throw std::runtime_error("Unable to write to Lumigrab.ini");
    };
    ::SendMessageA(button.Handle(), BM_CLICK, 0, 0);
    ::SendMessageA(button.Handle(), BM_CLICK, 0, 0);
    // The second click shows that the button still works after its handler has thrown once, and
    // both messages must arrive through showError in the fixture.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(errors, (std::vector<std::string>{"Unable to write to Lumigrab.ini", "Unable to write to Lumigrab.ini"}));
}

TEST_F(Widgets, TagsAndNamesFindControls) {
    ui::Panel panel(form, "Panel", {0, 0, 200, 200});
    ui::Label label(panel, "Label", {4, 4, 50, 13}, "Name");
    label.SetTag(1);
    // The addresses are compared, so the lookup must return the label itself, and it must find it
    // inside the panel rather than directly on the form.
    EXPECT_EQ(form.Find("Label"), &label);
    EXPECT_EQ(form.Find("Label")->Tag(), 1);
    EXPECT_EQ(label.Text(), "Name");
    EXPECT_EQ(label.GetBounds(), (ui::Bounds{4, 4, 50, 13}));
}

TEST_F(Widgets, ComboBoxKeepsTheLaidOutHeight) {
    // Windows counts the dropped list in the height given to a drop-down combo box, so the 21
    // asked for here is easily lost between layout and GetBounds.
    ui::ComboBox list(form, "List", {8, 88, 134, 21}, ui::ComboStyle::DropDownList);
    EXPECT_EQ(list.GetBounds(), (ui::Bounds{8, 88, 134, 21}));
}

// A key pressed with Ctrl (and Shift) held, as the message loop sees it.
void PressWithControl(ui::Application& app, HWND target, WPARAM key, bool shift = false) {
    // The whole key table is read and written back because SetKeyboardState replaces all 256
    // entries; the high bit, 0x80, marks a key as held.
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    state[VK_CONTROL] = 0x80;
    state[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(state);
    ::PostMessageA(target, WM_KEYDOWN, key, 1);
    // The key was posted, not sent, so it passes through the loop where such keys can be
    // intercepted. It has to be handled before the modifiers are released below.
    app.ProcessMessages();
    state[VK_CONTROL] = state[VK_SHIFT] = 0;
    ::SetKeyboardState(state);
}

TEST_F(Widgets, ControlTabAndControlPageKeysTurnPagesThroughTheGuard) {
    ui::PageControl pages(form, "Pages", {0, 0, 373, 280});
    ui::TabSheet& a = pages.AddPage("A", "Configuration");
    ui::TabSheet& b = pages.AddPage("B", "Capture");
    ui::TabSheet& c = pages.AddPage("C", "Third");
    ui::Edit onA(a, "OnA", {8, 8, 100, 21});
    ui::Edit onB(b, "OnB", {8, 8, 100, 21});
    ui::Edit onC(c, "OnC", {8, 8, 100, 21});
    bool allow = true;
    int changes = 0;
    pages.onChanging = [&] { return allow; };
    pages.onChange = [&] { ++changes; };
    onA.SetFocus();

    // The page is the one expected to be active after the press.
    struct Press { WPARAM key; bool shift; int page; };
    // Each press starts where the one before ended: 0 to 1, 2 and round to 0, back with Shift to
    // 2, then Page Down round to 0 and Page Up round to 2.
    const Press presses[] = {
        {VK_TAB, false, 1}, {VK_TAB, false, 2}, {VK_TAB, false, 0},   // forward, round the end
        {VK_TAB, true, 2},  {VK_NEXT, false, 0}, {VK_PRIOR, false, 2}, // backward and the page keys
    };
    int expectedChanges = 0;
    for (const auto& p : presses) {
        SCOPED_TRACE(::testing::Message() << "key " << p.key << " shift " << p.shift);
        // The key goes to whichever window has the focus at that moment, since turning a page can
        // move it; the form takes it when no window of this thread has the focus.
        PressWithControl(app, ::GetFocus() ? ::GetFocus() : form.Handle(), p.key, p.shift);
        EXPECT_EQ(pages.ActivePageIndex(), p.page);
        EXPECT_TRUE(pages.Page(p.page).Visible());
        // The expected count grows by one per press, so a missing change and a doubled one both
        // fail.
        EXPECT_EQ(changes, ++expectedChanges);
    }

    allow = false;
    PressWithControl(app, ::GetFocus() ? ::GetFocus() : form.Handle(), VK_TAB);
    EXPECT_EQ(pages.ActivePageIndex(), 2) << "the guard refuses keys as it refuses clicks";
    EXPECT_EQ(changes, expectedChanges);

    // Without Ctrl, Tab stays the dialog key that moves the focus.
    allow = true;
    // Page C is the active one after the refused key, so its edit can take the focus.
    onC.SetFocus();
    ::PostMessageA(onC.Handle(), WM_KEYDOWN, VK_TAB, 1);
    app.ProcessMessages();
    EXPECT_EQ(pages.ActivePageIndex(), 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Widgets, TimersRunInsideTheMessageLoop) {
    ui::Timer timer;
    int ticks = 0;
    // The callback stops its own timer on the third tick, so stopping from inside the handler is
    // covered as well.
    timer.Start(10, [&] {
        if (++ticks == 3) timer.Stop();
    });
    // The five second limit turns a timer that does not fire into a failed check instead of an
    // endless loop.
    const DWORD start = ::GetTickCount();
    while (ticks < 3 && ::GetTickCount() - start < 5000) {
        app.ProcessMessages();
        ::Sleep(5);
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.Running());
}

}  // namespace
