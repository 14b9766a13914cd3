#pragma once
// ui::LookupComboBox: an auto-completing, sorted, editable combo box.
//
// - Items stay sorted as the system sorts its lists: alphabetically, without regard
//   to case. AddItem returns the sorted position.
//   IndexOf ignores case. SetItemIndex(-1) clears the selection and the text.
// - Typing completes the text with the first item beginning with it (the added tail
//   selected); a text equal to an item apart from case takes the item's exact text.
// - Escape puts back the text the box had when it received the focus.
// - Leaving the box fires onExit first, then replaces a text that is not exactly an
//   item with the item last completed to (the first item if none).
// - Alt+Down opens and closes the list (DropDownCount rows).
// - onKeyPress sees every typed ASCII character first; setting it to 0 swallows it.
// - Texts are UTF-8, as everywhere in the widget layer.
// - onChange fires for the user's changes only. Focus events and Tag come from Control.
#include <windows.h>

#include <functional>
#include <string>

#include "ui/Controls.h"
#include "ui/models/LookupComboModel.h"

namespace ui {

class LookupComboBox : public ComboBox {
public:
    LookupComboBox(Control& parent, std::string name, Bounds bounds, int dropDownCount = LookupComboModel::kDropDownCount);

    int AddItem(std::string_view item) override;
    void RemoveItem(int index) override;
    void ClearItems() override;
    int ItemCount() const override { return int(model_.Items().size()); }
    std::string Item(int index) const override;
    int IndexOf(std::string_view text) const override;

    int ItemIndex() const override;
    void SetItemIndex(int index) override;

    std::string Text() const override { return model_.Text(); }
    void SetText(std::string_view text) override;

    void SetDroppedDown(bool dropped) override;
    HWND EditHandle() const { return EditPart(); }

    std::function<void(char& key)> onKeyPress;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void HandleCommand(WORD notification) override;

private:
    LRESULT HandleEditMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ReadEditSelection();
    void ShowModel();
    void UserEdited();
    bool LeavesControl(HWND other) const;

    LookupComboModel model_;
    bool itemsChanged_ = true;
    bool showing_ = false;
    bool swallowEscape_ = false;
    wchar_t pendingHighSurrogate_ = 0;
};

}  // namespace ui
