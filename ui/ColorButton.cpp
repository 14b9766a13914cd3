/*
 * Draws a two-part colour button and runs its drop-down picker as a nested message loop. DropDown
 * builds a ColorPickerModel and a PickerPopup on the stack, gives the popup the mouse capture and
 * feeds it keys until it is done. The popup only records a choice; after it is hidden, Choose
 * applies the colour or opens the colour dialog, so click handlers run with the picker out of the
 * way. Custom colours are read from the registry key at each opening, or from the button itself
 * when it has no key.
 */
#include "ui/ColorButton.h"

#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

namespace ui {

namespace {

constexpr char kButtonClass[] = "LumigrabColorButton";
constexpr char kPickerClass[] = "LumigrabColorPicker";

// The brush is released on return, after FillRect has finished with it.
void FillRectWith(HDC dc, const RECT& r, Color color) {
    UniqueBrush brush(::CreateSolidBrush(color));
    ::FillRect(dc, &r, brush.Get());
}

void FrameRectWith(HDC dc, const RECT& r, Color color) {
    UniqueBrush brush(::CreateSolidBrush(color));
    ::FrameRect(dc, &r, brush.Get());
}

RECT ToRect(const PickerRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A swatch: the colour inside a dark frame.
void DrawSwatch(HDC dc, RECT r, Color color, bool enabled) {
    FillRectWith(dc, r, enabled ? color : colors::ButtonFace());
    FrameRectWith(dc, r, enabled ? colors::Gray : ::GetSysColor(COLOR_GRAYTEXT));
}

// The range takes in WM_KEYDOWN, WM_CHAR and WM_SYSKEYDOWN, the three that the picker handles.
bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// The borderless picker under the button. It never takes the activation or the
// focus: the button's loop routes the keys here and the mouse is captured.
class PickerPopup : public Control {
public:
    // The model is held by reference and must outlive the popup; DropDown declares it first for
    // that reason.
    PickerPopup(ColorPickerModel& model, Color current, POINT at, HWND owner)
        : Control(nullptr, "ColorPicker"), model_(model), current_(current) {
        // Registered here first to get the drop shadow. CreateOwn registers the same name again
        // with its default style, but that call returns early for a known class.
        RegisterOwnClass(kPickerClass, CS_DROPSHADOW);
        CreateOwn(kPickerClass, WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                  {at.x, at.y, PickerLayout::Width() + 2, PickerLayout::Height() + 2}, {}, owner);
    }

    bool Done() const { return done_; }
    const std::optional<PickerChoice>& Result() const { return result_; }
    void Cancel() { Finish(std::nullopt); }

    void Paint(HDC dc) override {
        RECT client;
        ::GetClientRect(Handle(), &client);
        // The whole area must be filled, because the buffer Control paints into starts with
        // undefined content.
        FillRectWith(dc, client, colors::ButtonFace());
        ::SelectObject(dc, SharedFont(font_));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
        PaintButton(dc, PickerItem::Automatic(), "Automatic", model_.AutomaticColor());
        for (std::size_t i = 0; i < kStandardColorCount; ++i) PaintCell(dc, PickerItem::Standard(i));
        for (std::size_t i = 0; i < kCustomColorCount; ++i) PaintCell(dc, PickerItem::Custom(i));
        PaintButton(dc, PickerItem::Other(), "&Other colors...", std::nullopt);
    }

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        // Refusing the activation keeps the owner's title bar active and the focus on the control
        // that had it.
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_MOUSEMOVE: {
            // Hovering moves the same focus mark as the arrow keys do. Between items the last mark
            // stays, so Enter still has a target.
            const PickerItem hit = HitAt(lParam);
            if (hit && hit != model_.Focused()) {
                model_.SetFocused(hit);
                Invalidate();
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
            // With the capture held, presses outside the popup arrive here too, with coordinates
            // outside the client area, possibly negative.
            if (!Inside(lParam)) Cancel();
            return 0;
        case WM_LBUTTONUP:
            // The release of the press that opened the picker lands outside it.
            if (const PickerItem hit = HitAt(lParam)) Finish(model_.Choose(hit));
            return 0;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (!Inside(lParam)) Cancel();
            return 0;
        case WM_CAPTURECHANGED:
            // ReleaseCapture in Finish sends this message at once; done_ is already set by then,
            // so the choice just made is not replaced by a cancel.
            if (!done_) Cancel();
            return 0;
        case WM_KEYDOWN:
            HandleKey(UINT(wParam));
            return 0;
        case WM_SYSKEYDOWN:
            // With Alt held the keys arrive as system keys: Alt+Down, Alt+Up and Alt+F4 close the
            // picker, and Alt+F4 does not reach the form.
            if (wParam == VK_DOWN || wParam == VK_UP || wParam == VK_F4) Cancel();
            return 0;
        case WM_CHAR:
            // The letter underlined in the "&Other colors..." caption, with or without Shift.
            if (wParam == 'o' || wParam == 'O') Finish(model_.Choose(PickerItem::Other()));
            return 0;
        default:
            return DefaultHandling(window, message, wParam, lParam);
        }
    }

private:
    PickerItem HitAt(LPARAM lParam) const { return PickerLayout::HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); }
    bool Inside(LPARAM lParam) const {
        RECT client;
        ::GetClientRect(Handle(), &client);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return ::PtInRect(&client, at) != FALSE;
    }

    void HandleKey(UINT key) {
        using Move = ColorPickerModel::Move;
        switch (key) {
        case VK_LEFT: model_.MoveFocus(Move::Left); break;
        case VK_RIGHT: model_.MoveFocus(Move::Right); break;
        case VK_UP: model_.MoveFocus(Move::Up); break;
        case VK_DOWN: model_.MoveFocus(Move::Down); break;
        case VK_RETURN:
        case VK_SPACE:
            // With nothing focused, Enter and Space leave the picker open.
            if (model_.Focused()) Finish(model_.ChooseFocused());
            return;
        case VK_ESCAPE:
        case VK_F4:
            Cancel();
            return;
        default: return;
        }
        // Only the four arrow keys get this far; the other cases have returned.
        Invalidate();
    }

    // Ends the picker once; a later call changes nothing. The result and done_ are set before the
    // capture is released, because the release re-enters HandleMessage through WM_CAPTURECHANGED.
    void Finish(std::optional<PickerChoice> result) {
        if (done_) return;
        result_ = result;
        done_ = true;
        if (::GetCapture() == Handle()) ::ReleaseCapture();
    }

    void PaintCell(HDC dc, PickerItem item) {
        const RECT cell = ToRect(PickerLayout::ItemRect(item));
        // The item must be a standard or custom cell, for which the model has a colour; the result
        // is used without a test.
        const Color color = *model_.ColorOf(item);
        // The focus mark takes precedence over the mark of the current colour. A focused cell that
        // also holds the current colour is drawn sunken instead of raised.
        if (item == model_.Focused()) {
            RECT edge = cell;
            ::DrawEdge(dc, &edge, color == current_ ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        } else if (color == current_ && item == FirstCellOf(current_)) {
            RECT edge = cell;
            ::DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
        }
        RECT swatch = cell;
        ::InflateRect(&swatch, -3, -3);
        DrawSwatch(dc, swatch, color, true);
    }

    void PaintButton(HDC dc, PickerItem item, const char* caption, std::optional<Color> swatchColor) {
        RECT r = ToRect(PickerLayout::ItemRect(item));
        const bool focused = item == model_.Focused();
        ::DrawEdge(dc, &r, focused ? EDGE_SUNKEN : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        if (swatchColor) {
            // BF_ADJUST has shrunk r to the inside of the edge. The swatch is a square with a
            // margin of 3: a height of 20 gives 14 by 14. The caption is then centred in what
            // remains to its right.
            RECT swatch{r.left + 3, r.top + 3, r.left + 3 + (r.bottom - r.top) - 6, r.bottom - 3};
            DrawSwatch(dc, swatch, *swatchColor, true);
            r.left = swatch.right;
        }
        ::DrawTextA(dc, caption, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    // The one cell that marks the current colour, so a colour in both grids is marked once.
    PickerItem FirstCellOf(Color color) const {
        // The standard grid is searched first, so it gets the mark when both grids hold the
        // colour.
        for (std::size_t i = 0; i < kStandardColorCount; ++i)
            if (kStandardColors[i].color == color) return PickerItem::Standard(i);
        for (std::size_t i = 0; i < kCustomColorCount; ++i)
            if (model_.Custom()[i] == color) return PickerItem::Custom(i);
        return {};
    }

    ColorPickerModel& model_;
    Color current_;
    bool done_ = false;
    std::optional<PickerChoice> result_;
};

}  // namespace

CustomColors LoadCustomColors(const std::string& key) {
    char text[512] = {};
    DWORD size = sizeof text;
    // Fails for a missing value, one of another type and one too long for the buffer; each of
    // these gives the default colours. On success the text is zero-terminated, as RRF_RT_REG_SZ
    // ensures.
    if (::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), kCustomColorsRegValue, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return DefaultCustomColors();
    return ParseCustomColors(text);
}

void SaveCustomColors(const std::string& key, const CustomColors& colors) {
    const std::string text = SerializeCustomColors(colors);
    // Losing the custom colours is not worth interrupting the user for.
    ::RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), kCustomColorsRegValue, REG_SZ, text.c_str(),
                      DWORD(text.size() + 1));
}

std::optional<Color> ShowSystemColorDialog(HWND owner, Color initial, CustomColors& custom) {
    // The dialog reads and writes a plain COLORREF array, so the colours are copied in and out
    // around the call.
    COLORREF customRefs[kCustomColorCount];
    std::copy(custom.begin(), custom.end(), customRefs);
    CHOOSECOLORA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.rgbResult = initial;
    dialog.lpCustColors = customRefs;
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    const bool chosen = ::ChooseColorA(&dialog) != FALSE;
    // The custom colours are kept even when the dialog is cancelled.
    std::copy(std::begin(customRefs), std::end(customRefs), custom.begin());
    if (!chosen) return std::nullopt;
    return dialog.rgbResult;
}

ColorButton::ColorButton(Control& parent, std::string name, Bounds bounds, Color activeColor)
    : Control(&parent, std::move(name)), activeColor_(activeColor) {
    CreateOwn(kButtonClass, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, bounds);
}

void ColorButton::SetActiveColor(Color color) {
    activeColor_ = color;
    Invalidate();
}

void ColorButton::SetEnabled(bool enabled) {
    // The explicit repaint is needed because a disabled button hides its colour behind the button
    // face colour and greys the arrow.
    Control::SetEnabled(enabled);
    Invalidate();
}

void ColorButton::Paint(HDC dc) {
    RECT client;
    ::GetClientRect(Handle(), &client);
    const bool enabled = Enabled();
    const int arrowLeft = client.right - kDropDownArrowWidth;

    // The face takes what the arrow leaves: a button 60 wide with an arrow of 12 has its face from
    // 0 to 48 and midX at 54.
    RECT face{0, 0, arrowLeft, client.bottom};
    ::DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed_ ? DFCS_PUSHED : 0));
    RECT swatch = face;
    ::InflateRect(&swatch, -4, -4);
    // The swatch moves with the pushed frame, by one pixel right and down.
    if (pressed_) ::OffsetRect(&swatch, 1, 1);
    DrawSwatch(dc, swatch, activeColor_, enabled);
    if (Focused()) {
        RECT focus = face;
        ::InflateRect(&focus, -2, -2);
        ::DrawFocusRect(dc, &focus);
    }

    // The arrow part is flat: a separator and a small triangle.
    RECT arrow{arrowLeft, 0, client.right, client.bottom};
    FillRectWith(dc, arrow, colors::ButtonFace());
    ::DrawEdge(dc, &arrow, BDR_RAISEDINNER, BF_RECT);
    const int midX = arrowLeft + kDropDownArrowWidth / 2;
    const int midY = client.bottom / 2;
    const Color arrowColor = enabled ? ::GetSysColor(COLOR_BTNTEXT) : ::GetSysColor(COLOR_GRAYTEXT);
    // Three rows, each one pixel shorter at both ends: 5, 3 and 1 pixels wide, a triangle pointing
    // down.
    for (int row = 0; row < 3; ++row) {
        RECT line{midX - 2 + row, midY - 1 + row, midX + 3 - row, midY + row};
        FillRectWith(dc, line, arrowColor);
    }
}

void ColorButton::DropDown() {
    // A picker already open blocks a second one, since the nested loop still dispatches messages
    // to this button.
    if (!Enabled() || pickerWindow_) return;
    if (onBeforeDropDown) onBeforeDropDown();
    if (!Enabled()) return;  // the handler may have disabled the button

    // Read afresh each time, so colours saved by another button with the same key show up here.
    ColorPickerModel model(automaticColor_, regKey_.empty() ? unkeptCustom_ : LoadCustomColors(regKey_));
    model.Open(activeColor_);

    RECT button;
    ::GetWindowRect(Handle(), &button);
    const int width = PickerLayout::Width() + 2, height = PickerLayout::Height() + 2;
    POINT at{button.left, button.bottom};
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    // Flips above the button when there is no room below. On a screen 1080 high, a button from 925
    // to 950 with a picker 200 high would reach 1150, so the picker goes to 725.
    if (at.y + height > screenHeight) at.y = button.top - height;
    // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow,
    // when the picker is wider than the screen.
    at.x = std::clamp(int(at.x), 0, std::max(0, screenWidth - width));

    PickerPopup picker(model, activeColor_, at, ::GetAncestor(Handle(), GA_ROOT));
    ::ShowWindow(picker.Handle(), SW_SHOWNA);
    ::UpdateWindow(picker.Handle());
    ::SetCapture(picker.Handle());
    // Set before onDropDown, so that the handler can already find the open picker.
    pickerWindow_ = picker.Handle();
    if (onDropDown) onDropDown();

    // A loop of its own, as a menu has, so the focus stays where it is.
    MSG msg;
    while (!picker.Done()) {
        // Without the capture, clicks elsewhere would no longer reach the popup and it could not
        // close on them, so losing the capture cancels it.
        if (::GetCapture() != picker.Handle()) {
            picker.Cancel();
            break;
        }
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // This loop has swallowed a WM_QUIT meant for the whole program; it is posted again with
        // its exit code so that the outer loop ends too.
        if (got == 0) {
            ::PostQuitMessage(int(msg.wParam));
            picker.Cancel();
            break;
        }
        if (got < 0) break;
        // Keys are addressed to the window with the focus. The redirection comes before
        // TranslateMessage, which posts the resulting WM_CHAR to the same hwnd.
        if (IsKeyMessage(msg.message)) msg.hwnd = picker.Handle();
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // Cleared before Choose, whose click handlers may open the picker again.
    pickerWindow_ = nullptr;
    const std::optional<PickerChoice> result = picker.Result();
    const CustomColors custom = model.Custom();
    ::ShowWindow(picker.Handle(), SW_HIDE);
    if (result) Choose(*result, custom);
}

void ColorButton::Choose(const PickerChoice& choice, const CustomColors& shown) {
    // A colour from the picker is applied at once; the other kind goes on to the colour dialog.
    if (choice.kind == PickerChoice::Kind::Color) {
        SetActiveColor(choice.color);
        FireClick();
        return;
    }
    // The dialog edits a copy, and comparing it with the shown colours tells whether there is
    // something to save. This happens even when no colour was chosen.
    CustomColors custom = shown;
    const std::optional<Color> chosen = colorDialog ? colorDialog(::GetAncestor(Handle(), GA_ROOT), activeColor_, custom)
                                                    : std::nullopt;
    if (custom != shown) {
        if (regKey_.empty()) unkeptCustom_ = custom;
        else SaveCustomColors(regKey_, custom);
    }
    if (chosen) {
        SetActiveColor(*chosen);
        FireClick();
    }
}

LRESULT ColorButton::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const int x = GET_X_LPARAM(lParam);
        // The arrow acts on the press, the face on the release. Neither calls the base handling,
        // so Control's own press tracking cannot fire a second click.
        if (HitColorButton(Width(), x) == ColorButtonPart::Arrow) {
            DropDown();
        } else {
            pressed_ = true;
            ::SetCapture(window);
            Repaint();
        }
        return 0;
    }
    case WM_LBUTTONUP:
        // pressed_ is cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise take
        // the release for an interrupted press. Letting go outside the face, or over the arrow,
        // clicks nothing.
        if (std::exchange(pressed_, false)) {
            ::ReleaseCapture();
            Repaint();
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT face{0, 0, Width() - kDropDownArrowWidth, Height()};
            if (::PtInRect(&face, at)) FireClick();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Capture lost in the middle of a press: the face pops up again without a click.
        if (std::exchange(pressed_, false)) Repaint();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE || wParam == VK_RETURN) {
            FireClick();
            return 0;
        }
        if (wParam == VK_F4) {
            DropDown();
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
        // Alt+Down comes as a system key, so it needs its own case.
        if (wParam == VK_DOWN) {
            DropDown();
            return 0;
        }
        break;
    case WM_GETDLGCODE: {
        // Enter clicks the face rather than the form's default button.
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        // IsDialogMessageW asks this before acting on a key. Enter is claimed for the button; the
        // 0 for other keys leaves Tab to move between controls.
        const bool isReturn = msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_RETURN;
        return isReturn ? DLGC_WANTMESSAGE : 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // The base runs first and fires the enter or exit event; the repaint then draws or removes
        // the focus rectangle.
        const LRESULT result = DefaultHandling(window, message, wParam, lParam);
        Invalidate();
        return result;
    }
    default:
        break;
    }
    return DefaultHandling(window, message, wParam, lParam);
}

}  // namespace ui
