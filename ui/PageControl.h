#pragma once
// The page control: a tab control whose pages are containers. onChanging and
// onChange fire only for page changes the user makes; SetActivePage is silent.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace ui {

class TabSheet : public Control {
public:
    TabSheet(Control& parent, std::string name, std::string caption);
    const std::string& Caption() const { return caption_; }

private:
    std::string caption_;
};

class PageControl : public Control {
public:
    PageControl(Control& parent, std::string name, Bounds bounds);
    ~PageControl() override;
    // Multi-line tabs of a fixed width.
    void SetTabWidth(int width);
    TabSheet& AddPage(std::string name, std::string caption);
    int PageCount() const { return int(pages_.size()); }
    TabSheet& Page(int index) { return *pages_.at(std::size_t(index)); }
    int ActivePageIndex() const;
    // Shows the page without firing onChanging or onChange.
    void SetActivePage(int index);

    // Asked before a user's page change; false keeps the page.
    std::function<bool()> onChanging;
    // After a user's page change.
    std::function<void()> onChange;

    // Makes a page change as the user's click on a tab would (tests, keyboard).
    void SelectAsUser(int index);

protected:
    LRESULT HandleNotify(NMHDR& header) override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowPage(int index);
    void LayoutPages();
    std::vector<std::unique_ptr<TabSheet>> pages_;
    int shown_ = -1;
};

}  // namespace ui
