/*
 * Builds a popup menu whose command identifiers are item positions plus one, then turns the
 * identifier that TrackPopupMenu returns back into a handler call.
 */
#include "ui/Menu.h"
#include "ui/Unicode.h"

#include <stdexcept>

namespace ui {

PopupMenu::PopupMenu() : menu_(::CreatePopupMenu()) {
    if (!menu_) throw std::runtime_error("Cannot create menu");
}

void PopupMenu::Add(std::string name, std::string caption, std::function<void()> onClick) {
    // Identifiers start at 1 because TrackPopupMenu returns 0 when nothing is chosen. A separator
    // uses up a number too: after "Open" and "-", the third item gets 3, found at items_[2].
    const UINT id = UINT(items_.size() + 1);
    if (caption == "-")
        ::AppendMenuW(menu_.Get(), MF_SEPARATOR, 0, nullptr);
    else
        ::AppendMenuW(menu_.Get(), MF_STRING, id, Wide(caption).c_str());
    items_.push_back({std::move(name), std::move(caption), std::move(onClick)});
}

void PopupMenu::Popup(HWND owner, POINT at) {
    // The owner must be in front for the menu to close when the user clicks elsewhere.
    HWND root = ::GetAncestor(owner, GA_ROOT);
    ::SetForegroundWindow(root);
    if (onOpened) onOpened(menu_.Get());
    const UINT chosen = UINT(::TrackPopupMenu(menu_.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, at.x,
                                              at.y, 0, root, nullptr));
    ::PostMessageA(root, WM_NULL, 0, 0);
    if (chosen >= 1 && chosen <= items_.size() && items_[chosen - 1].onClick) items_[chosen - 1].onClick();
}

// Runs each item with this name; an unknown name does nothing.
void PopupMenu::Choose(std::string_view name) {
    for (const Item& item : items_)
        if (item.name == name && item.onClick) item.onClick();
}

}  // namespace ui
