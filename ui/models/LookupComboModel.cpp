/*
 * Keeps a sorted item list beside an edit text with its selection. Each edit changes the text and
 * then finds the item again, by completion when a character was typed at the end, otherwise by a
 * look-up that ignores case. Enter stores the text that Escape restores. Completions and list
 * picks are remembered in lastCompleted_, which Leave prefers when it has to replace a text that
 * is no item.
 */
#include "ui/models/LookupComboModel.h"

#include <algorithm>

namespace ui {

namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

constexpr int kVkDown = 0x28;

// The second and later bytes of a character in UTF-8.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

int CompareIgnoringCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared unsigned, so bytes of non-ASCII characters sort after ASCII even where char is
        // signed.
        const auto ca = static_cast<unsigned char>(Fold(a[i]));
        const auto cb = static_cast<unsigned char>(Fold(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareIgnoringCase(a, b) == 0;
}

std::size_t LookupComboModel::AddItem(std::string item) {
    // After the equal ones, so an added duplicate never displaces the selection's text.
    const auto at = std::upper_bound(items_.begin(), items_.end(), item,
                                     [this](const std::string& a, const std::string& b) { return order_(a, b) < 0; });
    const auto index = std::size_t(at - items_.begin());
    items_.insert(at, std::move(item));
    // Inserting at or before the selected item pushes it up: with 2 selected, an insertion at 2
    // makes it 3.
    if (itemIndex_ && *itemIndex_ >= index) ++*itemIndex_;
    return index;
}

void LookupComboModel::RemoveItem(std::size_t index) {
    if (index >= items_.size()) return;
    items_.erase(items_.begin() + std::ptrdiff_t(index));
    if (itemIndex_) {
        if (*itemIndex_ == index) {
            // The text stays as it is; only the selection goes.
            itemIndex_.reset();
        } else if (*itemIndex_ > index) {
            --*itemIndex_;
        }
    }
}

void LookupComboModel::ClearItems() {
    items_.clear();
    itemIndex_.reset();
}

// A linear search, because order_ need not agree with this equality. The first match wins.
std::optional<std::size_t> LookupComboModel::IndexOf(std::string_view text) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (EqualsIgnoringCase(items_[i], text)) return i;
    return std::nullopt;
}

void LookupComboModel::SetItemIndex(std::optional<std::size_t> index) {
    // An index past the end counts as none and so clears the text as well.
    if (index && *index >= items_.size()) index.reset();
    itemIndex_ = index;
    text_ = index ? items_[*index] : std::string();
    SetSelection(0, text_.size());
}

void LookupComboModel::SetText(std::string text) {
    text_ = std::move(text);
    SetSelection(text_.size(), 0);
    SyncItemIndexToText();
}

// The start is clamped first, so the subtraction can't wrap. Callers set text_ before this, since
// the limits come from it.
void LookupComboModel::SetSelection(std::size_t start, std::size_t length) {
    selStart_ = std::min(start, text_.size());
    selLength_ = std::min(length, text_.size() - selStart_);
}

void LookupComboModel::SyncItemIndexToText() { itemIndex_ = IndexOf(text_); }

void LookupComboModel::Enter() { textOnEnter_ = text_; }

void LookupComboModel::DeleteSelection() {
    text_.erase(selStart_, selLength_);
    selLength_ = 0;
}

void LookupComboModel::TypeChar(char ch) {
    text_.replace(selStart_, selLength_, 1, ch);
    Typed(1);
}

void LookupComboModel::TypeText(std::string_view character) {
    text_.replace(selStart_, selLength_, character.data(), character.size());
    Typed(character.size());
}

void LookupComboModel::Typed(std::size_t length) {
    selStart_ += length;
    selLength_ = 0;
    // Completion only when the caret ends the text; typing inside a word keeps it as typed.
    if (selStart_ == text_.size()) {
        Complete();
    } else {
        SyncItemIndexToText();
    }
}

// With "Berlin" in the list, typing "be" gives "berlin" with "rlin" selected, so the next
// character replaces the tail. The typed case stays until SnapToItem puts in the exact item.
void LookupComboModel::Complete() {
    const std::string typed = text_;
    const auto match = std::find_if(items_.begin(), items_.end(),
                                    [&](const std::string& item) { return StartsWithIgnoringCase(item, typed); });
    if (match == items_.end()) {
        itemIndex_.reset();
        return;
    }
    if (match->size() == typed.size()) {
        text_ = *match;  // the item's own letter case
    } else {
        text_ = typed + match->substr(typed.size());
    }
    itemIndex_ = std::size_t(match - items_.begin());
    lastCompleted_ = *match;
    SetSelection(typed.size(), text_.size() - typed.size());
}

void LookupComboModel::Backspace() {
    if (selLength_ == 0) {
        if (selStart_ == 0) return;
        // Steps back over continuation bytes to the first byte, so a two-byte character goes
        // whole.
        do {
            --selStart_;
            ++selLength_;
        } while (selStart_ > 0 && IsContinuation(text_[selStart_]));
    }
    DeleteSelection();
    // No completion here: it would put the deleted tail straight back.
    SyncItemIndexToText();
}

void LookupComboModel::DeleteForward() {
    if (selLength_ == 0) {
        if (selStart_ >= text_.size()) return;
        do {
            ++selLength_;
        } while (selStart_ + selLength_ < text_.size() && IsContinuation(text_[selStart_ + selLength_]));
    }
    DeleteSelection();
    SyncItemIndexToText();
}

void LookupComboModel::Escape() {
    text_ = textOnEnter_;
    SetSelection(0, text_.size());
    SyncItemIndexToText();
}

void LookupComboModel::TextEdited(std::string text) {
    text_ = std::move(text);
    SetSelection(text_.size(), 0);
    SyncItemIndexToText();
}

void LookupComboModel::Leave(const std::function<void()>& onExit) {
    // The snap happens even when the handler fails.
    struct SnapAfterwards {
        LookupComboModel& box;
        ~SnapAfterwards() { box.SnapToItem(); }
    } snap{*this};
    // Runs before the snap, so items the handler adds or removes count in it.
    if (onExit) onExit();
}

void LookupComboModel::SnapToItem() {
    droppedDown_ = false;
    // This comparison is exact, so "berlin" is still replaced by "Berlin". With no items the text
    // stays.
    if (items_.empty() || std::find(items_.begin(), items_.end(), text_) != items_.end()) return;
    std::optional<std::size_t> target;
    if (!lastCompleted_.empty()) target = IndexOf(lastCompleted_);
    // The first item also serves when the remembered one has been removed.
    SetItemIndex(target.value_or(0));
}

void LookupComboModel::SelectFromList(std::size_t index) {
    if (index >= items_.size()) return;
    SetItemIndex(index);
    lastCompleted_ = items_[index];
}

bool LookupComboModel::IsDropDownShortCut(int virtualKey, bool alt, bool ctrl, bool shift) {
    return virtualKey == kVkDown && alt && !ctrl && !shift;
}

}  // namespace ui
