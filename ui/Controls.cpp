/*
 * Builds the widget set on Control: drawn controls register no state with the system and render
 * themselves in Paint, while buttons, check boxes, edits and combo boxes wrap system windows and
 * talk to them by messages. Each constructor creates its window, so Handle() is usable from then
 * on. For drawn controls a setter stores a value and invalidates, and the next Paint reads it. For
 * system controls the window itself holds the state, and user actions come back as notification
 * codes in HandleCommand, which fires onClick or onChange.
 */
#include "ui/Controls.h"
#include "ui/Unicode.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "ui/DibDraw.h"

namespace ui {

namespace {

// Every control here starts visible. Clipping siblings keeps overlapping controls from drawing
// over one another.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// Makes and frees a brush on each call, for colours used once; a control's own background goes
// through BackgroundBrush(), which keeps its brush.
void FillColor(HDC dc, const RECT& r, Color color) {
    UniqueBrush brush(::CreateSolidBrush(color));
    ::FillRect(dc, &r, brush.Get());
}

// A client rectangle starts at (0,0), so callers may read right and bottom as width and height. If
// the call fails, the rectangle stays empty.
RECT ClientRect(HWND window) {
    RECT r{};
    ::GetClientRect(window, &r);
    return r;
}

}  // namespace

// Panel

Panel::Panel(Control& parent, std::string name, Bounds bounds, BevelKind bevel, Color color)
    : Control(&parent, std::move(name)), bevel_(bevel) {
    color_ = color;
    // WS_EX_CONTROLPARENT lets dialog-style Tab navigation descend into the panel's children, and
    // WS_CLIPCHILDREN keeps the panel's background fill from flickering over them.
    CreateOwn("LumigrabPanel", kChild | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, bounds);
}

void Panel::Paint(HDC dc) {
    // The area comes from the panel's own window, not from the device context, because
    // PaintBeneath may call this with the context of a transparent child.
    RECT r = ClientRect(Handle());
    ::FillRect(dc, &r, BackgroundBrush());
    if (bevel_ == BevelKind::Lowered)
        ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    else if (bevel_ == BevelKind::Raised)
        ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
}

// Bevel

Bevel::Bevel(Control& parent, std::string name, Bounds bounds, BevelShape shape)
    : Control(&parent, std::move(name)), shape_(shape) {
    // A frame lies behind the controls it surrounds.
    CreateOwn("LumigrabBevel", kChild, shape == BevelShape::Frame ? WS_EX_TRANSPARENT : 0, bounds);
}

void Bevel::Paint(HDC dc) {
    // A bevel has no background of its own, so whatever lies below must be drawn first and the
    // edge on top of it.
    PaintBeneath(dc);
    RECT r = ClientRect(Handle());
    // An etched edge is two pixels thick, so the top line needs only a strip of that height.
    if (shape_ == BevelShape::TopLine) r.bottom = r.top + 2;
    ::DrawEdge(dc, &r, EDGE_ETCHED, shape_ == BevelShape::TopLine ? BF_TOP : BF_RECT);
}

// Label

Label::Label(Control& parent, std::string name, Bounds bounds, std::string_view text)
    : Control(&parent, std::move(name)) {
    // The parent's colour is copied once, here; a later change of the parent's colour does not
    // reach the label.
    color_ = parent.BackgroundColor();
    CreateOwn("LumigrabLabel", kChild, 0, bounds, text);
}

void Label::SetAlignment(Alignment alignment) {
    alignment_ = alignment;
    Invalidate();
}

void Label::SetTransparent(bool transparent) {
    transparent_ = transparent;
    Invalidate();
}

void Label::SetTextColor(Color color) {
    // Written straight into font_ without SetFont: the font object depends on face, height and
    // weight only, so a new colour needs just a repaint.
    font_.color = color;
    Invalidate();
}

void Label::Paint(HDC dc) {
    RECT r = ClientRect(Handle());
    if (transparent_)
        PaintBeneath(dc);
    else
        ::FillRect(dc, &r, BackgroundBrush());
    SelectGuard font(dc, SharedFont(font_));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Enabled() ? font_.color : ::GetSysColor(COLOR_GRAYTEXT));
    // DT_NOPREFIX in the call below draws an ampersand as it is instead of underlining the next
    // letter, and DT_SINGLELINE keeps line breaks from starting a new line.
    const std::wstring text = WideText();
    const UINT align = alignment_ == Alignment::Center ? DT_CENTER : DT_LEFT;
    ::DrawTextW(dc, text.c_str(), int(text.size()), &r, align | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

// CaptionBar

CaptionBar::CaptionBar(Control& parent, std::string name, Bounds bounds, std::string_view text)
    : Control(&parent, std::move(name)) {
    font_ = FontSpec{"Verdana", -11, true, colors::Black};
    CreateOwn("LumigrabCaptionBar", kChild, 0, bounds, text);
}

void CaptionBar::Paint(HDC dc) {
    const RECT r = ClientRect(Handle());
    const Color from = colors::White;
    const Color to = colors::ButtonFace();
    const int width = std::max<int>(1, r.right - r.left);
    // Draws the gradient as one-pixel columns, from white at the left edge to the button face
    // colour at the right.
    for (int x = 0; x < width; ++x) {
        // Linear interpolation in integers, multiplying before dividing to keep precision. From
        // 255 to 240 over 101 columns, x = 50 gives 255 + (-15 * 50) / 100 = 248, and the last
        // column gives exactly 240. The max avoids a division by zero when the bar is one pixel
        // wide.
        auto mix = [&](int a, int b) { return a + (b - a) * x / std::max(1, width - 1); };
        const Color c = RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                            mix(GetBValue(from), GetBValue(to)));
        FillColor(dc, {x, r.top, x + 1, r.bottom}, c);
    }
    SelectGuard font(dc, SharedFont(font_));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, font_.color);
    RECT text = {r.left + 6, r.top, r.right - 4, r.bottom};
    const std::wstring caption = WideText();
    ::DrawTextW(dc, caption.c_str(), int(caption.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Picture

Picture::Picture(Control& parent, std::string name, Bounds bounds) : Control(&parent, std::move(name)) {
    CreateOwn("LumigrabPicture", kChild, 0, bounds);
}

// With no frames this returns a shared empty bitmap, so callers need no null check. Otherwise the
// reference points into frames_ and is good only until the next SetFrames, SetBitmap or Clear.
const gfx::Bitmap& Picture::Bitmap() const {
    static const gfx::Bitmap empty;
    return frames_.empty() ? empty : frames_[current_].bitmap;
}

void Picture::SetBitmap(gfx::Bitmap bitmap) {
    std::vector<Frame> frames;
    // The delay of 0 is never used, since ScheduleNext starts no timer for a single frame.
    frames.push_back({std::move(bitmap), 0});
    SetFrames(std::move(frames));
}

void Picture::SetFrames(std::vector<Frame> frames) {
    // The old animation stops before the frames are replaced, so none of its ticks can advance the
    // new ones. current_ then returns to 0, because the old index may lie past the end of a
    // shorter list.
    timer_.Stop();
    frames_ = std::move(frames);
    current_ = 0;
    FitToContent();
    Invalidate();
    ScheduleNext();
}

// Arms the timer for the frame now showing; the callback moves on, wrapping after the last frame,
// and calls this again, so each frame keeps its own delay and the animation loops until SetFrames
// stops it.
void Picture::ScheduleNext() {
    if (frames_.size() < 2) return;
    // A zero delay would spin; the usual players wait at least a tick.
    const int delay = std::max(frames_[current_].delayMs, 20);
    timer_.Start(UINT(delay), [this] {
        current_ = (current_ + 1) % frames_.size();
        Invalidate();
        ScheduleNext();
    });
}

void Picture::Clear() { SetFrames({}); }

void Picture::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    FitToContent();
}

void Picture::SetCentered(bool centered) {
    centered_ = centered;
    Invalidate();
}

void Picture::FitToContent() {
    // Switching auto-size off, or clearing the picture, leaves the window at its last size.
    if (!autoSize_ || frames_.empty()) return;
    // Only the first frame sets the size, so the control does not change size while an animation
    // runs.
    const gfx::Bitmap& b = frames_.front().bitmap;
    SetSize(b.Width(), b.Height());
}

void Picture::Paint(HDC dc) {
    // Drawn even when there are no frames, so that a cleared picture shows what lies beneath it.
    PaintBeneath(dc);
    if (frames_.empty()) return;
    const gfx::Bitmap& b = frames_[current_].bitmap;
    const RECT r = ClientRect(Handle());
    int x = 0, y = 0;
    if (centered_) {
        // A bitmap larger than the window gets a negative offset and is cropped on both sides:
        // width 140 in a client width of 100 starts at x = -20.
        x = (r.right - b.Width()) / 2;
        y = (r.bottom - b.Height()) / 2;
    }
    DrawBitmap(dc, b, x, y);
}

// ScrollBox

ScrollBox::ScrollBox(Control& parent, std::string name, Bounds bounds) : Control(&parent, std::move(name)) {
    CreateOwn("LumigrabScrollBox", kChild | WS_CLIPCHILDREN, WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT, bounds);
}

void ScrollBox::Paint(HDC dc) {
    const RECT r = ClientRect(Handle());
    ::FillRect(dc, &r, BackgroundBrush());
}

void ScrollBox::ChildBoundsChanged(Control&) {
    // Placements are made for the unscrolled box: start again from the origin.
    ::SetScrollPos(Handle(), SB_HORZ, 0, FALSE);
    ::SetScrollPos(Handle(), SB_VERT, 0, FALSE);
    UpdateRanges();
}

void ScrollBox::UpdateRanges() {
    // SetScrollInfo can show or hide a bar, which changes the client area and sends WM_SIZE at
    // once; HandleMessage then calls back into this method. The flag cuts that recursion short.
    if (updating_) return;
    updating_ = true;
    for (int pass = 0; pass < 2; ++pass) {  // a bar that appears shrinks the other side
        int right = 0, bottom = 0;
        // Scrolling really moves the child windows, so their bounds are relative to the scrolled
        // view. Adding the scroll position gives the unscrolled place: a child 50 wide placed at
        // 300 reports 200 after scrolling by 100, and 200 + 100 + 50 = 350 is its true right edge.
        const int sx = ::GetScrollPos(Handle(), SB_HORZ), sy = ::GetScrollPos(Handle(), SB_VERT);
        for (Control* child : Children()) {
            if (!child->Visible()) continue;
            const Bounds b = child->GetBounds();
            right = std::max(right, b.left + sx + b.width);
            bottom = std::max(bottom, b.top + sy + b.height);
        }
        const RECT r = ClientRect(Handle());
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
        // The range is inclusive, so content 350 pixels wide ends at 349. When the page covers the
        // whole range, the system hides the bar.
        info.nMax = right - 1;
        info.nPage = UINT(r.right);
        ::SetScrollInfo(Handle(), SB_HORZ, &info, TRUE);
        info.nMax = bottom - 1;
        info.nPage = UINT(r.bottom);
        ::SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
    }
    updating_ = false;
}

void ScrollBox::ScrollTo(int bar, int position) {
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(Handle(), bar, &info);
    // The largest position that still fills the view: with nMax 349 and a page of 200 it is 150,
    // where the last visible pixel is 349. Content smaller than the page gives 0.
    const int limit = std::max(0, info.nMax - int(info.nPage) + 1);
    position = std::clamp(position, 0, limit);
    // Old minus new, because content moves against the scroll direction: going from 0 to 40 shifts
    // the children by -40.
    const int delta = info.nPos - position;
    if (delta == 0) return;
    ::SetScrollPos(Handle(), bar, position, TRUE);
    ::ScrollWindowEx(Handle(), bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr,
                     nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

LRESULT ScrollBox::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
        const int bar = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
        SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
        ::GetScrollInfo(window, bar, &info);
        int position = info.nPos;
        // The horizontal codes (SB_LINELEFT, SB_PAGERIGHT and so on) have the same values as these
        // vertical ones, so one switch serves both bars. Results may run out of range here, as
        // ScrollTo clamps them.
        switch (LOWORD(wParam)) {
        case SB_LINEUP: position -= 8; break;
        case SB_LINEDOWN: position += 8; break;
        case SB_PAGEUP: position -= int(info.nPage); break;
        case SB_PAGEDOWN: position += int(info.nPage); break;
        case SB_THUMBTRACK:
        // nTrackPos carries the full 32-bit position, while the one packed into wParam has only 16
        // bits.
        case SB_THUMBPOSITION: position = info.nTrackPos; break;
        case SB_TOP: position = 0; break;
        case SB_BOTTOM: position = info.nMax; break;
        default: break;
        }
        ScrollTo(bar, position);
        return 0;
    }
    // A new client size changes the page, and with it the need for each bar.
    if (message == WM_SIZE) UpdateRanges();
    return DefaultHandling(window, message, wParam, lParam);
}

// Button

Button::Button(Control& parent, std::string name, Bounds bounds, std::string_view text)
    : Control(&parent, std::move(name)) {
    CreateSystem(WC_BUTTONA, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, bounds, text);
}

void Button::HandleCommand(WORD notification) {
    // The system button reports mouse and keyboard activation alike as BN_CLICKED.
    if (notification == BN_CLICKED) FireClick();
}

// PictureButton

PictureButton::PictureButton(Control& parent, std::string name, Bounds bounds, Glyph glyph)
    : Control(&parent, std::move(name)), glyph_(std::move(glyph)) {
    CreateOwn("LumigrabPictureButton", kChild, 0, bounds);
}

void PictureButton::Paint(HDC dc) {
    RECT r = ClientRect(Handle());
    ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down_ ? DFCS_PUSHED : 0));
    // The glyph gets the area inside the frame's edges, moved by one pixel while pressed so that
    // it appears to sink with the button.
    RECT inside = {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
    if (down_) ::OffsetRect(&inside, 1, 1);
    if (glyph_) glyph_(dc, inside, Enabled());
}

LRESULT PictureButton::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    // The second press of a fast pair arrives as a double click; handling it as a press makes
    // quick repeated clicks count one by one.
    case WM_LBUTTONDBLCLK:
        // Capture brings the release here even when the pointer has left the button, so the
        // pressed look is always undone by it.
        down_ = true;
        ::SetCapture(window);
        Repaint();
        return 0;
    case WM_LBUTTONUP: {
        // A release whose press began elsewhere is not a click.
        if (!down_) return 0;
        down_ = false;
        ::ReleaseCapture();
        Repaint();
        // With the mouse captured, coordinates may be negative, hence the signed macros. Releasing
        // outside the button cancels the click. The handler runs last, after capture and pressed
        // look are gone, so it can open a dialog without leaving the button held down.
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT r = ClientRect(window);
        if (::PtInRect(&r, at)) FireClick();
        return 0;
    }
    case WM_ENABLE:
        // Paint passes Enabled() to the glyph, so its look must be refreshed when that changes.
        Invalidate();
        break;
    default:
        break;
    }
    return DefaultHandling(window, message, wParam, lParam);
}

// CheckBox

CheckBox::CheckBox(Control& parent, std::string name, Bounds bounds, std::string_view text)
    : Control(&parent, std::move(name)) {
    color_ = parent.BackgroundColor();
    CreateSystem(WC_BUTTONA, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, bounds, text);
}

bool CheckBox::Checked() const { return ::SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
    ::SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// BM_SETCHECK sends no BN_CLICKED, so the event is fired by hand, after the toggle. With a user's
// click the automatic check box has also toggled already, so onClick sees the new state either
// way. SetChecked alone fires nothing.
void CheckBox::Click() {
    SetChecked(!Checked());
    FireClick();
}

void CheckBox::HandleCommand(WORD notification) {
    if (notification == BN_CLICKED) FireClick();
}

// The text background must match the brush, or the caption would stand in a box of another colour.
// The control keeps ownership of the returned brush.
HBRUSH CheckBox::HandleControlColor(HDC dc) {
    ::SetBkColor(dc, color_);
    ::SetTextColor(dc, font_.color);
    return BackgroundBrush();
}

// Edit

Edit::Edit(Control& parent, std::string name, Bounds bounds, std::string_view text)
    : Control(&parent, std::move(name)) {
    CreateSystem(WC_EDITA, kChild | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, bounds, text);
}

// Limits what the user types or pastes, not text set by the program; 0 means the system's maximum.
void Edit::SetMaxLength(int characters) { ::SendMessageA(Handle(), EM_SETLIMITTEXT, WPARAM(characters), 0); }

void Edit::HandleCommand(WORD notification) {
    // A single-line edit also sends EN_CHANGE when the program sets its text, so onChange is not
    // proof of typing.
    if (notification == EN_CHANGE && onChange) onChange();
}

// ComboBox

ComboBox::ComboBox(Control& parent, std::string name, Bounds bounds, ComboStyle style, int dropRows)
    : Control(&parent, std::move(name)), style_(style), dropRows_(dropRows) {
    const DWORD kind = style == ComboStyle::DropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
    CreateSystem(WC_COMBOBOXA, kChild | WS_TABSTOP | WS_VSCROLL | kind | CBS_AUTOHSCROLL, 0, bounds);
    // Only this style has an inner edit window. Adopting it makes focus and messages in the edit
    // count as the combo box's own.
    if (style == ComboStyle::DropDown) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        if (::GetComboBoxInfo(Handle(), &info) && info.hwndItem) {
            edit_ = info.hwndItem;
            AdoptPart(edit_);
        }
    }
    // The window was created with the plain height, which leaves no room for the list; this call
    // applies the combo box's own sizing.
    SetBounds(bounds);
}

void ComboBox::SetBounds(Bounds b) {
    // The selection field is item height plus the borders; the window height
    // includes the dropped list.
    ::SendMessageA(Handle(), CB_SETITEMHEIGHT, WPARAM(-1), LPARAM(b.height - 6));
    // For a height of 21, the field gets 15. With 8 rows of 13 pixels the window becomes 21 + 104
    // + 2 = 127 high, though only 21 show while the list is closed.
    const int itemHeight = int(::SendMessageA(Handle(), CB_GETITEMHEIGHT, 0, 0));
    Control::SetBounds({b.left, b.top, b.width, b.height + dropRows_ * itemHeight + 2});
}

int ComboBox::AddItem(std::string_view item) {
    const std::wstring copy = Wide(item);
    return int(::SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy.c_str())));
}

void ComboBox::RemoveItem(int index) {
    if (index >= 0) ::SendMessageA(Handle(), CB_DELETESTRING, WPARAM(index), 0);
}

int ComboBox::IndexOf(std::string_view text) const {
    const std::wstring copy = Wide(text);
    // Starting at -1 searches from the first item. The whole text must match, ignoring case, and
    // the first of several equal items wins.
    const LRESULT index =
        ::SendMessageW(Handle(), CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(copy.c_str()));
    return index == CB_ERR ? -1 : int(index);
}

void ComboBox::SetItems(const std::vector<std::string>& items) {
    ClearItems();
    for (const auto& item : items) AddItem(item);
}

void ComboBox::ClearItems() { ::SendMessageA(Handle(), CB_RESETCONTENT, 0, 0); }

int ComboBox::ItemCount() const { return int(::SendMessageA(Handle(), CB_GETCOUNT, 0, 0)); }

std::string ComboBox::Item(int index) const {
    const LRESULT length = ::SendMessageW(Handle(), CB_GETLBTEXTLEN, WPARAM(index), 0);
    // An index out of range, such as -1 for no selection, yields an empty string.
    if (length == CB_ERR) return {};
    // The reported length leaves out the terminating null that CB_GETLBTEXT writes, so one more
    // character is reserved and cut off afterwards.
    std::wstring text(std::size_t(length) + 1, L'\0');
    ::SendMessageW(Handle(), CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::size_t(length));
    return Utf8(text);
}

int ComboBox::ItemIndex() const { return int(::SendMessageA(Handle(), CB_GETCURSEL, 0, 0)); }

// An index of -1 clears the selection. The system sends no CBN_SELCHANGE for this message, so
// onChange stays silent.
void ComboBox::SetItemIndex(int index) { ::SendMessageA(Handle(), CB_SETCURSEL, WPARAM(index), 0); }

std::string ComboBox::Text() const { return Control::Text(); }

void ComboBox::SetText(std::string_view text) {
    if (style_ == ComboStyle::DropDownList) {
        // A pure list can show only its own items: text not found gives -1 and leaves nothing
        // selected.
        SetItemIndex(IndexOf(text));
    } else {
        Control::SetText(text);
    }
}

bool ComboBox::DroppedDown() const { return ::SendMessageA(Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0; }

void ComboBox::SetDroppedDown(bool dropped) { ::SendMessageA(Handle(), CB_SHOWDROPDOWN, dropped, 0); }

void ComboBox::HandleCommand(WORD notification) {
    // Picking an item and typing in the edit field both lead to the same onChange.
    if ((notification == CBN_SELCHANGE || notification == CBN_EDITCHANGE) && onChange) onChange();
}

}  // namespace ui
