#pragma once
// The state of the auto-completing, sorted combo box, without a window.
//
// Texts are UTF-8; positions count bytes and editing keeps whole characters.
// Items stay sorted by the order the model is given (the box gives the system's
// alphabetical order, without regard to case); look-ups by text ignore case.
// Editing:   Enter() when the box takes the focus; TypeChar, Backspace, DeleteForward,
//            SetSelection as the user edits; Escape() puts back the text from Enter().
// Typing completes the text with the first item that begins with it and selects the
// added tail; a text equal to an item apart from case takes the item's exact text.
// Leaving:   Leave(onExit) runs the exit handler first, then replaces a text that is
//            not exactly an item by the item last completed to (else the first item).
// The list:  ToggleDropDown (Alt+Down, IsDropDownShortCut), SelectFromList.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// Case-insensitive ordering and equality of item texts (ASCII letters fold).
int CompareIgnoringCase(std::string_view a, std::string_view b);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

class LookupComboModel {
public:
    static constexpr int kDropDownCount = 8;

    // How two item texts are ordered: below, at or above zero as the first comes
    // before, with or after the second.
    using ItemOrder = std::function<int(std::string_view, std::string_view)>;
    explicit LookupComboModel(ItemOrder order = CompareIgnoringCase) : order_(std::move(order)) {}

    // Items.
    const std::vector<std::string>& Items() const { return items_; }
    std::size_t AddItem(std::string item);  // returns its sorted position
    void RemoveItem(std::size_t index);
    void ClearItems();
    std::optional<std::size_t> IndexOf(std::string_view text) const;  // ignoring case

    // Selection of an item; selecting shows its text, -1 (nullopt) clears the selection.
    std::optional<std::size_t> ItemIndex() const { return itemIndex_; }
    void SetItemIndex(std::optional<std::size_t> index);

    // The edit part. SetText is the program's: no completion, the selection follows
    // an item of that text (ignoring case).
    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    std::size_t SelStart() const { return selStart_; }
    std::size_t SelLength() const { return selLength_; }
    void SetSelection(std::size_t start, std::size_t length);

    // The user's editing.
    void Enter();
    void TypeChar(char ch);
    // One typed character, however many bytes it takes.
    void TypeText(std::string_view character);
    void Backspace();
    void DeleteForward();
    void Escape();
    // The text as the user left it after an edit the box did not see key by key (paste).
    void TextEdited(std::string text);
    void Leave(const std::function<void()>& onExit);

    // The list.
    bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool dropped) { droppedDown_ = dropped; }
    void ToggleDropDown() { droppedDown_ = !droppedDown_; }
    void SelectFromList(std::size_t index);
    static bool IsDropDownShortCut(int virtualKey, bool alt, bool ctrl, bool shift);

private:
    void DeleteSelection();
    // After a character went in at the selection: the caret behind it, then completion.
    void Typed(std::size_t length);
    void Complete();
    void SyncItemIndexToText();
    void SnapToItem();

    ItemOrder order_;
    std::vector<std::string> items_;
    std::optional<std::size_t> itemIndex_;
    std::string text_;
    std::size_t selStart_ = 0;
    std::size_t selLength_ = 0;
    std::string textOnEnter_;
    std::string lastCompleted_;  // empty: never completed
    bool droppedDown_ = false;
};

}  // namespace ui
