#pragma once
// The popup menu: items with click handlers, shown at a screen point.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/Handles.h"

namespace ui {

class PopupMenu {
public:
    struct Item {
        std::string name;
        std::string caption;  // "-" is a separator
        std::function<void()> onClick;
    };

    PopupMenu();
    void Add(std::string name, std::string caption, std::function<void()> onClick = {});
    const std::vector<Item>& Items() const { return items_; }
    // Shows the menu for the window at the screen point and runs the chosen item.
    void Popup(HWND owner, POINT at);
    // Runs an item as if chosen.
    void Choose(std::string_view name);
    HMENU Handle() const { return menu_.Get(); }
    // Fired with the menu open (tests close it from here).
    std::function<void(HMENU)> onOpened;

private:
    UniqueMenu menu_;
    std::vector<Item> items_;
};

}  // namespace ui
