/*
 * Exercises a combo box that completes typed text from a sorted list and, on leaving, settles on
 * one of its items. The fixture fills the list, and the tests then follow a visit to the box:
 * Enter, typing or deleting, and finally Escape or Leave. Text, selection and item index change
 * together, so most checks look at more than one of them. Leave runs the caller's handler before
 * it settles the text, and several tests depend on that order.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/models/LookupComboModel.h"

using ui::LookupComboModel;

namespace {

constexpr const char* kBuiltIn = "GRAY WITH HIGH CONTRAST";

class LookupCombo : public ::testing::Test {
protected:
    // The names go in unsorted and in mixed case. Sorted, they are alpha 0, ALPHABET 1, BRAVO 2,
    // kBuiltIn 3 and ZULU 4, the indices used throughout the tests.
    void SetUp() override {
        for (const char* name : {"ZULU", kBuiltIn, "alpha", "BRAVO", "ALPHABET"}) box.AddItem(name);
    }
    // Sends one character at a time, so completion runs after each and the next character replaces
    // the tail it selected.
    void Type(const std::string& text) {
        for (char c : text) box.TypeChar(c);
    }
    std::string Selected() const { return box.Text().substr(box.SelStart(), box.SelLength()); }
    LookupComboModel box;
};

}  // namespace

TEST_F(LookupCombo, KeepsItemsSortedIgnoringCase) {
    EXPECT_EQ(box.Items(), (std::vector<std::string>{"alpha", "ALPHABET", "BRAVO", kBuiltIn, "ZULU"}));
    // The return value is the sorted position: Charlie goes between BRAVO at 2 and kBuiltIn.
    EXPECT_EQ(box.AddItem("Charlie"), 3u);
    EXPECT_EQ(box.IndexOf("bravo"), 2u);
    // A lookup needs the whole name; a prefix is not enough, unlike in typing.
    EXPECT_EQ(box.IndexOf("BRAV"), std::nullopt);
}

TEST_F(LookupCombo, AddingAndRemovingKeepTheSelectedItem) {
    box.SetItemIndex(2);  // BRAVO
    // The new name sorts to index 0 and pushes BRAVO from 2 to 3. Removing it shifts the selection
    // back, and removing BRAVO itself clears it.
    box.AddItem("AARDVARK");
    ASSERT_EQ(box.ItemIndex(), 3u);
    EXPECT_EQ(box.Items()[3], "BRAVO");
    box.RemoveItem(0);
    EXPECT_EQ(box.ItemIndex(), 2u);
    box.RemoveItem(2);
    EXPECT_EQ(box.ItemIndex(), std::nullopt);
    box.SetItemIndex(99);  // outside the list: no selection, empty box
    EXPECT_EQ(box.ItemIndex(), std::nullopt);
    EXPECT_EQ(box.Text(), "");
}

TEST_F(LookupCombo, TypingCompletesWithTheFirstItemAndSelectsTheTail) {
    box.Enter();
    Type("g");
    // The typed letter keeps its own case and only the completed tail comes from the item.
    EXPECT_EQ(box.Text(), "gRAY WITH HIGH CONTRAST");
    EXPECT_EQ(Selected(), "RAY WITH HIGH CONTRAST");
    EXPECT_EQ(box.ItemIndex(), 3u);

    Type("ra");  // typing over the selected tail
    EXPECT_EQ(box.Text(), "graY WITH HIGH CONTRAST");
    EXPECT_EQ(Selected(), "Y WITH HIGH CONTRAST");
}

TEST_F(LookupCombo, TextEqualToAnItemTakesItsCase) {
    box.Enter();
    Type("Bravo");
    EXPECT_EQ(box.Text(), "BRAVO");
    EXPECT_EQ(box.SelLength(), 0u);
    box.SetText("");
    Type("ALPHA");  // the shorter item sorts first and matches exactly
    EXPECT_EQ(box.Text(), "alpha");
    EXPECT_EQ(box.ItemIndex(), 0u);
}

TEST_F(LookupCombo, TextMatchingNoItemStaysAsTyped) {
    box.Enter();
    Type("delta");
    EXPECT_EQ(box.Text(), "delta");
    EXPECT_EQ(box.SelLength(), 0u);
    EXPECT_EQ(box.ItemIndex(), std::nullopt);
}

TEST_F(LookupCombo, BackspaceRemovesTheCompletedTailWithoutCompletingAgain) {
    box.Enter();
    Type("zu");
    ASSERT_EQ(box.Text(), "zuLU");
    // The first Backspace deletes just the selected LU, the second the u before the caret.
    // Completing again after either would put the tail back, and the user could never shorten the
    // text.
    box.Backspace();
    EXPECT_EQ(box.Text(), "zu");
    box.Backspace();
    EXPECT_EQ(box.Text(), "z");
    EXPECT_EQ(box.ItemIndex(), std::nullopt);
}

// Characters of several bytes are typed, completed and deleted whole.
TEST_F(LookupCombo, EditingKeepsWholeCharacters) {
    box.AddItem("\u00c9T\u00c9 \u5199\u771f");
    box.Enter();
    box.TypeText("\u00c9");
    EXPECT_EQ(box.Text(), "\u00c9T\u00c9 \u5199\u771f");
    EXPECT_EQ(Selected(), "T\u00c9 \u5199\u771f");
    // Positions are byte offsets into the text, so size() puts the caret behind the last
    // character.
    box.SetSelection(box.Text().size(), 0);
    box.Backspace();
    EXPECT_EQ(box.Text(), "\u00c9T\u00c9 \u5199");
    box.SetSelection(0, 0);
    box.DeleteForward();
    EXPECT_EQ(box.Text(), "T\u00c9 \u5199");
    // Offset 1 lies just behind the one-byte T; the deletion has to take all bytes of the
    // character that follows.
    box.SetSelection(1, 0);
    box.DeleteForward();
    EXPECT_EQ(box.Text(), "T \u5199");
    box.TypeText("\u8868");
    EXPECT_EQ(box.Text(), "T\u8868 \u5199");
}

TEST_F(LookupCombo, EscapeRestoresTheTextFromEntry) {
    box.SetItemIndex(2);
    box.Enter();
    // The first z completes to ZULU and the second matches nothing, so Escape has to bring back
    // the item index as well as the text.
    Type("zz");
    box.Escape();
    EXPECT_EQ(box.Text(), "BRAVO");
    EXPECT_EQ(box.ItemIndex(), 2u);
}

TEST_F(LookupCombo, ExitHandlerSeesTheTypedTextBeforeItIsSnapped) {
    box.Enter();
    Type("bra");
    box.Backspace();  // drops the tail: "bra" is not an item
    std::string seen;
    box.Leave([&] { seen = box.Text(); });
    EXPECT_EQ(seen, "bra");
    EXPECT_EQ(box.Text(), "BRAVO");  // the item last completed to
    EXPECT_EQ(box.ItemIndex(), 2u);
}

TEST_F(LookupCombo, FailingExitHandlerStillLeavesAnItem) {
    box.Enter();
    Type("q");
    // The exception reaches the caller, yet the text is settled first. Nothing was ever completed
    // from q, so the first item is taken.
    EXPECT_THROW(box.Leave([] { throw std::runtime_error("load failed"); }), std::runtime_error);
    EXPECT_EQ(box.Text(), "alpha");
}

TEST_F(LookupCombo, LeavingSnapsToTheFirstItemWithoutACompletion) {
    box.Enter();
    Type("q");
    // An empty function stands for no handler.
    box.Leave({});
    EXPECT_EQ(box.Text(), "alpha");
}

TEST_F(LookupCombo, NameAddedByTheExitHandlerIsKept) {
    box.Enter();
    Type("delta");
    // The handler selects the name it adds, and settling the text must not replace that selection
    // with the first item.
    box.Leave([&] { box.SetItemIndex(box.AddItem("DELTA")); });
    EXPECT_EQ(box.Text(), "DELTA");
    EXPECT_EQ(box.ItemIndex(), 3u);
}

TEST_F(LookupCombo, SnapFallsBackWhenTheCompletedItemWasRemoved) {
    box.Enter();
    Type("zu");
    box.Backspace();
    // ZULU is the item last completed to, but it is gone by the time the text is settled, so the
    // first item takes its place.
    box.Leave([&] { box.RemoveItem(*box.IndexOf("ZULU")); });
    EXPECT_EQ(box.Text(), "alpha");
}

TEST_F(LookupCombo, ListChoiceAndDropDownShortCut) {
    box.ToggleDropDown();
    EXPECT_TRUE(box.DroppedDown());
    box.SelectFromList(4);
    EXPECT_EQ(box.Text(), "ZULU");
    EXPECT_EQ(box.ItemIndex(), 4u);
    // A single toggle closes the list, so choosing from it has left it open.
    box.ToggleDropDown();
    EXPECT_FALSE(box.DroppedDown());

    constexpr int kDown = 0x28;
    EXPECT_TRUE(LookupComboModel::IsDropDownShortCut(kDown, true, false, false));
    EXPECT_FALSE(LookupComboModel::IsDropDownShortCut(kDown, false, false, false));
    EXPECT_FALSE(LookupComboModel::IsDropDownShortCut(kDown, true, true, false));
    EXPECT_FALSE(LookupComboModel::IsDropDownShortCut(0x26, true, false, false));
}
