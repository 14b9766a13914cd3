/*
 * Keeps a tab control and its child pages in step: tab i belongs to pages_[i], and shown_
 * remembers the visible page separately from the control's own selection. Page switches end in
 * ShowPage. User changes pass the onChanging guard first and fire onChange last, whether they come
 * through SelectAsUser or the control's notifications, while SetActivePage skips both handlers.
 */
#include "ui/PageControl.h"
#include "ui/Unicode.h"

#include <commctrl.h>
#include <windowsx.h>

namespace ui {

TabSheet::TabSheet(Control& parent, std::string name, std::string caption)
    : Control(&parent, std::move(name)), caption_(std::move(caption)) {
    CreateOwn("LumigrabTabSheet", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, {0, 0, 0, 0},
              caption_);
}

PageControl::PageControl(Control& parent, std::string name, Bounds bounds) : Control(&parent, std::move(name)) {
    CreateSystem(WC_TABCONTROLA, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, bounds);
    ::SetWindowLongA(Handle(), GWL_EXSTYLE, ::GetWindowLongA(Handle(), GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
}

PageControl::~PageControl() {
    // The pages are children of the tab control and go before it.
    pages_.clear();
}

void PageControl::SetTabWidth(int width) {
    ::SetWindowLongA(Handle(), GWL_STYLE, ::GetWindowLongA(Handle(), GWL_STYLE) | TCS_MULTILINE | TCS_FIXEDWIDTH);
    ::SendMessageA(Handle(), TCM_SETITEMSIZE, 0, MAKELPARAM(width, 0));
    // The tabs may now wrap onto more rows, which shrinks the area left for pages.
    LayoutPages();
}

TabSheet& PageControl::AddPage(std::string name, std::string caption) {
    auto page = std::make_unique<TabSheet>(*this, std::move(name), caption);
    // TCITEMW takes a non-const pointer, so the text needs a writable buffer that lives until the
    // message returns.
    std::wstring text = Wide(caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    ::SendMessageW(Handle(), TCM_INSERTITEMW, WPARAM(pages_.size()), reinterpret_cast<LPARAM>(&item));
    // The tab went in at the old pages_.size(), so appending here gives both the same index.
    pages_.push_back(std::move(page));
    LayoutPages();
    if (shown_ < 0) ShowPage(0);
    return *pages_.back();
}

// TCM_ADJUSTRECT with FALSE cuts the tab rows off the client area. Hidden pages are sized as well,
// so showing one later needs no layout.
void PageControl::LayoutPages() {
    RECT r;
    ::GetClientRect(Handle(), &r);
    ::SendMessageA(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    for (auto& page : pages_)
        ::SetWindowPos(page->Handle(), HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
}

int PageControl::ActivePageIndex() const { return int(::SendMessageA(Handle(), TCM_GETCURSEL, 0, 0)); }

// The new page appears before the old one goes, so the bare tab control is not exposed between
// them. An index of -1 hides the current page and shows none.
void PageControl::ShowPage(int index) {
    if (index == shown_) return;
    // The focus leaves a page that goes away, so its control's exit handler runs now.
    if (shown_ >= 0 && pages_[std::size_t(shown_)]->Focused()) ::SetFocus(Handle());
    if (index >= 0 && index < int(pages_.size())) pages_[std::size_t(index)]->Show();
    if (shown_ >= 0 && shown_ < int(pages_.size())) pages_[std::size_t(shown_)]->Hide();
    shown_ = index;
}

void PageControl::SetActivePage(int index) {
    ::SendMessageA(Handle(), TCM_SETCURSEL, WPARAM(index), 0);
    ShowPage(index);
}

// The guard runs before anything moves, so a refusal leaves selection, page and focus alone.
// TCM_SETCURSEL sends no change notifications, hence the handlers are called here.
void PageControl::SelectAsUser(int index) {
    if (index == ActivePageIndex()) return;
    if (onChanging && !onChanging()) return;
    SetActivePage(index);
    if (onChange) onChange();
}

LRESULT PageControl::HandleNotify(NMHDR& header) {
    if (header.code == TCN_SELCHANGING) {
        const bool allowed = !onChanging || onChanging();
        // For TCN_SELCHANGING a TRUE result forbids the change.
        return allowed ? FALSE : TRUE;
    }
    if (header.code == TCN_SELCHANGE) {
        // By now the control has moved its own selection, so ActivePageIndex gives the new page.
        ShowPage(ActivePageIndex());
        if (onChange) onChange();
    }
    return 0;
}

LRESULT PageControl::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN && window == Handle()) {
        // A click on a tab asks the guard first; the focus leaves the old page only
        // when the change goes ahead (the tab control would otherwise take it at once).
        TCHITTESTINFO hit{{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0};
        const int index = int(::SendMessageA(window, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (index >= 0) SelectAsUser(index);
        // The click never reaches the default handling, which would select the tab itself and ask
        // the guard again.
        return 0;
    }
    // The tab control handles its new size first, so that LayoutPages measures the tab rows as
    // they now stand.
    const LRESULT result = DefaultHandling(window, message, wParam, lParam);
    if (message == WM_SIZE && window == Handle()) LayoutPages();
    return result;
}

}  // namespace ui
