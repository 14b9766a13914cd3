/*
 * Ties Win32 windows to Control objects and turns their messages into virtual calls and events. A
 * window property leads from the handle to the object, and WindowProc uses it for own classes and
 * for subclassed system windows alike. From there a message goes through Dispatch and
 * HandleMessage to DefaultHandling, which ends in the replaced procedure or, for an own window, in
 * OwnWindowHandling. Parents and children know each other by plain pointers without ownership, so
 * the destructor unlinks both sides.
 */
#include "ui/Control.h"

#include <exception>

#include <windowsx.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>

#include "ui/Application.h"
#include "ui/Menu.h"
#include "ui/Unicode.h"
#include "ui/WindowNames.h"

namespace ui {

namespace {

// The property that ties a window to its control object.
constexpr char kControlProperty[] = "Lumigrab.Control";
// Under kNameProperty the control's name as a global atom, so that another program
// (a test driver) can find a control by the name it has in the layout.

void PublishName(HWND window, const std::string& name) {
    if (name.empty()) return;
    // Global atoms are counted, so each name published here needs one WithdrawName. If no atom can
    // be made, the window simply has no published name.
    if (const ATOM atom = ::GlobalAddAtomA(name.c_str()))
        ::SetPropA(window, kNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
}

void WithdrawName(HWND window) {
    // Removing the property returns the atom, so a second call gets 0 and does not delete the atom
    // twice.
    const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(::RemovePropA(window, kNameProperty)));
    if (atom) ::GlobalDeleteAtom(atom);
}

struct FontKey {
    std::string face;
    int height;
    bool bold;
    // Compares all three fields, so two styles share a font only if face, height and weight all
    // agree.
    bool operator<(const FontKey& o) const { return std::tie(face, height, bold) < std::tie(o.face, o.height, o.bold); }
};

// Windows whose procedure we replaced, with the procedure to pass messages on to.
std::map<HWND, WNDPROC>& OriginalProcedures() {
    static std::map<HWND, WNDPROC> procedures;
    return procedures;
}

}  // namespace

namespace colors {
Color ButtonFace() { return ::GetSysColor(COLOR_BTNFACE); }
Color WindowBackground() { return ::GetSysColor(COLOR_WINDOW); }
}  // namespace colors

std::wstring WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    // One extra character for the terminating zero that GetWindowTextW writes. The resize then
    // cuts to the number really copied, which can be less than the length reported.
    std::wstring text(std::size_t(length) + 1, L'\0');
    text.resize(std::size_t(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// Fonts are made on first use and stay in the cache until the program ends. The cache owns the
// handle, so callers must not delete it.
HFONT SharedFont(const FontSpec& style) {
    static std::map<FontKey, UniqueFont> fonts;
    const FontKey key{style.face, style.height, style.bold};
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        HFONT font = ::CreateFontA(style.height, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, style.face.c_str());
        if (!font) throw std::runtime_error("Cannot create font " + style.face);
        it = fonts.emplace(key, UniqueFont(font)).first;
    }
    return it->second.Get();
}

Control::Control(Control* parent, std::string name) : parent_(parent), name_(std::move(name)) {
    // The font is copied once, at construction; a later SetFont on the parent does not reach
    // existing children.
    if (parent_) {
        parent_->children_.push_back(this);
        font_ = parent_->font_;
    }
}

// The object is cut loose before its window is destroyed: after Detach the window no longer finds
// it, so messages sent during DestroyWindow cannot call into a half-destroyed control. The handle
// is saved first because Detach clears it. Child windows die along with this one, and their
// WM_NCDESTROY clears the handles of child objects that are still alive.
Control::~Control() {
    if (parent_) std::erase(parent_->children_, this);
    for (Control* child : children_) child->parent_ = nullptr;
    HWND window = handle_;
    Detach();
    if (window) ::DestroyWindow(window);
}

namespace {
int g_classIcon = 0;
}

// Affects only classes registered afterwards.
void Control::SetClassIcon(int resourceId) { g_classIcon = resourceId; }

void Control::RegisterOwnClass(const char* className, UINT classStyle, HBRUSH background) {
    static std::set<std::string> registered;
    // The first registration of a name decides its style and background; later calls with other
    // values have no effect.
    if (registered.contains(className)) return;
    const std::wstring wideName = Wide(className);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = classStyle;
    wc.lpfnWndProc = &Control::WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = background;
    wc.hIcon = g_classIcon ? ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(g_classIcon)) : ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    wc.lpszClassName = wideName.c_str();
    if (!::RegisterClassExW(&wc)) throw std::runtime_error(std::string("Cannot register window class ") + className);
    // Noted only after success, so a failed registration is tried again next time.
    registered.insert(className);
}

void Control::CreateOwn(const char* className, DWORD style, DWORD exStyle, Bounds b, std::string_view text,
                        HWND owner) {
    RegisterOwnClass(className);
    // A child window goes into the parent's window. Without WS_CHILD the handle passed is the
    // owner, which may be null.
    HWND parentWindow = parent_ && (style & WS_CHILD) ? parent_->Handle() : owner;
    // The last argument carries this object to WM_NCCREATE, where WindowProc attaches it, so
    // handle_ is already valid for the messages that follow during creation.
    HWND window = ::CreateWindowExW(exStyle, Wide(className).c_str(), Wide(text).c_str(), style, b.left, b.top, b.width,
                                    b.height, parentWindow, nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window) throw std::runtime_error("Cannot create window " + name_);
    // WM_NCCREATE attached the window already.
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(font_)), FALSE);
}

// Wraps a window class of the system. Its procedure is replaced only after creation, so the
// creation messages do not pass through HandleMessage.
void Control::CreateSystem(const char* className, DWORD style, DWORD exStyle, Bounds b, std::string_view text) {
    HWND window = ::CreateWindowExW(exStyle, Wide(className).c_str(), Wide(text).c_str(), style | WS_CHILD, b.left, b.top,
                                    b.width, b.height, parent_ ? parent_->Handle() : nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    if (!window) throw std::runtime_error("Cannot create window " + name_);
    const auto original = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Control::WindowProc)));
    Attach(window, original);
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(font_)), FALSE);
}

// Takes in a further window that belongs to this control. Its messages arrive in the same
// HandleMessage, told apart by the window argument, while handle_ and the published name stay with
// the main window.
void Control::AdoptPart(HWND part) {
    const auto original = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(part, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Control::WindowProc)));
    ::SetPropA(part, kControlProperty, this);
    OriginalProcedures()[part] = original;
    subclassed_.emplace_back(part, original);
}

void Control::Attach(HWND window, WNDPROC original) {
    handle_ = window;
    ::SetPropA(window, kControlProperty, this);
    PublishName(window, name_);
    // Null for windows of our own classes, which have no earlier procedure to return to.
    if (original) {
        OriginalProcedures()[window] = original;
        subclassed_.emplace_back(window, original);
    }
}

// Undoes Attach and AdoptPart. Subclassed windows get their procedure back before their map entry
// goes, as no message could be passed on without it. Windows of our own classes keep WindowProc,
// which falls back to DefWindowProcW once the property is gone.
void Control::Detach() {
    for (auto [window, original] : subclassed_) {
        if (::IsWindow(window)) {
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
            ::RemovePropA(window, kControlProperty);
        }
        OriginalProcedures().erase(window);
    }
    subclassed_.clear();
    if (handle_ && ::IsWindow(handle_)) {
        ::RemovePropA(handle_, kControlProperty);
        WithdrawName(handle_);
    }
    handle_ = nullptr;
}

Control* Control::FromHandle(HWND window) {
    return window ? static_cast<Control*>(::GetPropA(window, kControlProperty)) : nullptr;
}

// The entry point for messages from the system. An exception must not travel through the system's
// own stack frames, so it stops here, is reported to the application object if there is one, and
// the message counts as handled with 0.
LRESULT CALLBACK Control::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        if (auto* control = static_cast<Control*>(create->lpCreateParams)) control->Attach(window, nullptr);
    }
    // Looked up after the attach, so WM_NCCREATE itself already reaches the control. Messages sent
    // before it find none and get the default handling.
    Control* control = FromHandle(window);
    if (!control) {
        const auto it = OriginalProcedures().find(window);
        if (it != OriginalProcedures().end()) return ::CallWindowProcW(it->second, window, message, wParam, lParam);
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return control->Dispatch(window, message, wParam, lParam);
    } catch (...) {
        if (Application::Exists()) Application::Current().HandleException(std::current_exception());
        return 0;
    }
}

LRESULT Control::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The last message a window receives. All links to it are removed first, but the original
    // procedure is kept in a local so that it can still do its own cleanup.
    if (message == WM_NCDESTROY) {
        const auto it = OriginalProcedures().find(window);
        const WNDPROC original = it != OriginalProcedures().end() ? it->second : nullptr;
        std::erase_if(subclassed_, [window](const auto& entry) { return entry.first == window; });
        OriginalProcedures().erase(window);
        ::RemovePropA(window, kControlProperty);
        // A part that goes away leaves the control attached; only the loss of the main window
        // clears handle_, which also keeps the destructor from destroying it again.
        if (window == handle_) {
            WithdrawName(window);
            handle_ = nullptr;
        }
        return original ? ::CallWindowProcW(original, window, message, wParam, lParam)
                        : ::DefWindowProcW(window, message, wParam, lParam);
    }
    return HandleMessage(window, message, wParam, lParam);
}

bool Control::Within(HWND window) const {
    if (!window || !handle_) return false;
    if (window == handle_ || ::IsChild(handle_, window)) return true;
    // Adopted parts count even when they are not children of the main window.
    return std::any_of(subclassed_.begin(), subclassed_.end(), [window](const auto& e) { return e.first == window; });
}

LRESULT Control::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandling(window, message, wParam, lParam);
}

LRESULT Control::DefaultHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS: {
        const LRESULT result = CallOriginal(window, message, wParam, lParam);
        // wParam is the window that had the focus before. A move between two parts of the same
        // control is not an entry, and the matching test below keeps it from being an exit.
        if (!Within(reinterpret_cast<HWND>(wParam))) FireEnter();
        return result;
    }
    case WM_KILLFOCUS: {
        // The window's own focus loss must happen even when the exit handler fails;
        // the failure then goes on to the error handler.
        std::exception_ptr failure;
        if (!Within(reinterpret_cast<HWND>(wParam))) {
            try {
                FireExit();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        const LRESULT result = CallOriginal(window, message, wParam, lParam);
        if (failure) std::rethrow_exception(failure);
        return result;
    }
    case WM_COMMAND:
        // Zero for menu and accelerator commands, which have no control to route to.
        if (lParam) {
            // The notification goes to the control that caused it. When one of this control's own
            // parts is the sender, FromHandle gives this object, and the message must go on to the
            // default handling instead.
            if (Control* child = FromHandle(reinterpret_cast<HWND>(lParam)); child && child != this) {
                child->HandleCommand(HIWORD(wParam));
                return 0;
            }
        }
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (Control* child = FromHandle(header->hwndFrom); child && child != this) return child->HandleNotify(*header);
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        if (Control* child = FromHandle(reinterpret_cast<HWND>(lParam)); child && child != this) {
            // A null brush means that the child has no colour of its own, and the default applies.
            if (HBRUSH brush = child->HandleControlColor(reinterpret_cast<HDC>(wParam)))
                return reinterpret_cast<LRESULT>(brush);
        }
        break;
    case WM_CONTEXTMENU:
        if (popupMenu_) {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Both coordinates are -1 when the menu was asked for from the keyboard; it then opens
            // just inside the window's top left corner.
            if (at.x == -1 && at.y == -1) {
                RECT r;
                ::GetWindowRect(handle_, &r);
                at = {r.left + 4, r.top + 4};
            }
            popupMenu_->Popup(handle_, at);
            return 0;
        }
        break;
    case WM_SETCURSOR:
        // Only over the client area of this very window; borders and child windows keep their own
        // cursors.
        if (cursor_ && reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(cursor_);
            return TRUE;
        }
        break;
    default:
        break;
    }
    // The fork between the two kinds of window: subclassed ones continue in the procedure they
    // had, our own in OwnWindowHandling.
    if (OriginalProcedures().contains(window)) return CallOriginal(window, message, wParam, lParam);
    return OwnWindowHandling(window, message, wParam, lParam);
}

LRESULT Control::OwnWindowHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT paints everything, double-buffered
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(window, &ps);
        RECT client;
        ::GetClientRect(window, &client);
        // An empty client area has nothing to paint, but BeginPaint and EndPaint still run, or
        // WM_PAINT would keep coming.
        if (client.right > 0 && client.bottom > 0) {
            UniqueMemoryDc memory(::CreateCompatibleDC(dc));
            UniqueBitmap buffer(::CreateCompatibleBitmap(dc, client.right, client.bottom));
            {
                // The inner block ends the selection before the bitmap is deleted, since a bitmap
                // must not be deleted while selected into a DC.
                SelectGuard select(memory.Get(), buffer.Get());
                Paint(memory.Get());
                ::BitBlt(dc, 0, 0, client.right, client.bottom, memory.Get(), 0, 0, SRCCOPY);
            }
        }
        ::EndPaint(window, &ps);
        return 0;
    }
    case WM_ENABLE:
        ::InvalidateRect(window, nullptr, TRUE);
        break;
    case WM_LBUTTONDOWN:
        pressed_ = true;
        break;
    case WM_LBUTTONUP:
        // A click needs both the press and the release here; a release whose press began in
        // another window fires nothing.
        if (std::exchange(pressed_, false)) {
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT client;
            ::GetClientRect(window, &client);
            if (::PtInRect(&client, at)) FireClick();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        if (onDblClick) onDblClick();
        return 0;
    case WM_MOUSEMOVE:
        if (onMouseMove) onMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Passes the message to the replaced procedure, or to DefWindowProcW for a window that has none.
LRESULT Control::CallOriginal(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto it = OriginalProcedures().find(window);
    if (it != OriginalProcedures().end()) return ::CallWindowProcW(it->second, window, message, wParam, lParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Searches depth first, starting with this control, so with duplicate names the first one in
// creation order down the tree is found.
Control* Control::Find(std::string_view name) {
    if (name_ == name) return this;
    for (Control* child : children_)
        if (Control* found = child->Find(name)) return found;
    return nullptr;
}

Bounds Control::GetBounds() const {
    RECT r{};
    ::GetWindowRect(handle_, &r);
    HWND parentWindow = ::GetAncestor(handle_, GA_PARENT);
    // Child windows are given in the parent's client coordinates, top-level ones in screen
    // coordinates. With the parent's client area at (100, 200), a child at (110, 220) on the
    // screen gives left 10 and top 20.
    if ((::GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD) && parentWindow)
        ::MapWindowPoints(HWND_DESKTOP, parentWindow, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Control::SetBounds(Bounds b) {
    ::SetWindowPos(handle_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Told after the move, so the parent reads the new bounds.
    if (parent_) parent_->ChildBoundsChanged(*this);
}

void Control::SetPosition(int left, int top) {
    const Bounds b = GetBounds();
    SetBounds({left, top, b.width, b.height});
}

void Control::SetSize(int width, int height) {
    const Bounds b = GetBounds();
    SetBounds({b.left, b.top, width, height});
}

// Reads the control's own style bit; unlike IsWindowVisible it stays true while a parent is
// hidden.
bool Control::Visible() const { return (::GetWindowLongW(handle_, GWL_STYLE) & WS_VISIBLE) != 0; }

void Control::SetVisible(bool visible) {
    if (visible == Visible()) return;
    if (!visible && Focused() && parent_) {
        // Hiding the focused window would strand the focus; hand it to the top-level window.
        ::SetFocus(::GetAncestor(handle_, GA_ROOT));
    }
    ::ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

bool Control::Enabled() const { return ::IsWindowEnabled(handle_) != FALSE; }

void Control::SetEnabled(bool enabled) {
    // As with hiding, the focus is handed to the top-level window first, so that keys do not go to
    // a disabled control.
    if (!enabled && Focused() && parent_) ::SetFocus(::GetAncestor(handle_, GA_ROOT));
    ::EnableWindow(handle_, enabled);
}

std::wstring Control::WideText() const { return WindowText(handle_); }

void Control::SetWideText(std::wstring_view text) {
    ::SetWindowTextW(handle_, std::wstring(text).c_str());
    Invalidate();
}

std::string Control::Text() const { return Utf8(WideText()); }

void Control::SetText(std::string_view text) { SetWideText(Wide(text)); }

void Control::SetFont(const FontSpec& font) {
    font_ = font;
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(font_)), TRUE);
    Invalidate();
}

void Control::SetColor(Color color) {
    color_ = color;
    Invalidate();
}

// The brush is kept until the colour changes. It belongs to the control, so callers must not
// delete it, nor keep it past a colour change.
HBRUSH Control::BackgroundBrush() {
    if (!brush_ || brushColor_ != color_) {
        brush_.Reset(::CreateSolidBrush(color_));
        brushColor_ = color_;
    }
    return brush_.Get();
}

bool Control::Focused() const { return Within(::GetFocus()); }

bool Control::CanFocus() const {
    // Climbs to the first window without WS_CHILD: one hidden or disabled ancestor is enough to
    // refuse. With no window the loop does not run and the answer is false.
    for (HWND w = handle_; w; w = ::GetAncestor(w, GA_PARENT)) {
        if (!::IsWindowVisible(w) || !::IsWindowEnabled(w)) return false;
        if (!(::GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) break;
    }
    return handle_ != nullptr;
}

void Control::SetFocus() { ::SetFocus(handle_); }

void Control::BringToFront() {
    ::SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Control::Invalidate() {
    if (handle_) ::InvalidateRect(handle_, nullptr, TRUE);
}

// Paints before returning, where Invalidate waits for the next WM_PAINT.
void Control::Repaint() {
    Invalidate();
    if (handle_) ::UpdateWindow(handle_);
}

void Control::Paint(HDC dc) {
    RECT r;
    ::GetClientRect(handle_, &r);
    ::FillRect(dc, &r, BackgroundBrush());
}

// Draws into dc what lies behind this control: first the parent, then the siblings lower in the Z
// order. The origin is moved so that they paint in their own coordinates, and is put back at the
// end. For a control at (30, 40) the parent is shifted by (-30, -40), so its point (30, 40) lands
// on this control's corner.
void Control::PaintBeneath(HDC dc) {
    if (!parent_) return;
    const Bounds own = GetBounds();
    POINT origin;
    ::GetViewportOrgEx(dc, &origin);
    ::SetViewportOrgEx(dc, origin.x - own.left, origin.y - own.top, nullptr);
    parent_->Paint(dc);
    ::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    // Siblings below this one in the Z order, bottom first.
    std::vector<Control*> below;
    // GW_HWNDNEXT walks downwards from this window, so the list runs from top to bottom and is
    // painted in reverse.
    for (HWND w = ::GetWindow(handle_, GW_HWNDNEXT); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        Control* sibling = FromHandle(w);
        if (!sibling || !::IsWindowVisible(w)) continue;
        const Bounds b = sibling->GetBounds();
        // Strict comparisons: siblings that merely touch at an edge do not overlap.
        const bool overlaps = b.left < own.left + own.width && own.left < b.left + b.width &&
                              b.top < own.top + own.height && own.top < b.top + b.height;
        if (overlaps) below.push_back(sibling);
    }
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        // A sibling at (50, 45) above which this control lies at (30, 40) is drawn with its origin
        // at (20, 5).
        const Bounds b = (*it)->GetBounds();
        ::SetViewportOrgEx(dc, origin.x + b.left - own.left, origin.y + b.top - own.top, nullptr);
        (*it)->Paint(dc);
    }
    ::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

}  // namespace ui
