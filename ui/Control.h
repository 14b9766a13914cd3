#pragma once
// The base of the widget layer: one C++ object per window.
//
// - Every window of ours, whether of a class we register (RegisterOwnClass) or a
//   subclassed system control (BUTTON, EDIT, COMBOBOX, tab control...), is routed
//   through Control::WindowProc, the single window procedure. It finds the object,
//   calls its virtual HandleMessage inside a try block, and hands any escaping
//   exception to the application's error handler, then goes on.
// - Derived controls create their window in their constructor with CreateOwn or
//   CreateSystem, override HandleMessage for what they handle themselves and pass
//   everything else to DefaultHandling. Inner windows of a compound control (the
//   edit inside a combo box, a spin edit's buddy) are routed to it with AdoptPart.
// - A parent reflects WM_COMMAND, WM_NOTIFY and WM_CTLCOLOR* of a child window to
//   the child object: override HandleCommand, HandleNotify, HandleControlColor.
// - onEnter / onExit fire whenever the focus comes into / leaves the control's
//   window tree (its own window and adopted parts), whoever moved it: the user or
//   the program. onClick, onDblClick and onMouseMove are for the derived classes to
//   fire (FireClick...); plain windows of ours fire them from the mouse messages.
// - Every control has an integer Tag, a Name (as in the layout) and the Verdana -11
//   font unless SetFont is called. Colours are COLORREF (red in the low byte).
// - Objects own their windows: destroying the object destroys the window. A child
//   object must be destroyed before its parent (declare it after its parent).
// - Paint is what a control draws of itself; transparent controls ask the parent
//   and the siblings beneath them to Paint into their background (PaintBeneath).
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/Color.h"
#include "ui/Handles.h"

namespace ui {

class PopupMenu;

// The portable colour value: red in the low byte, the layout of COLORREF, so it
// goes to GDI as it is.
using Color = gfx::Color;

namespace colors {
inline constexpr Color Black = gfx::kBlack;
inline constexpr Color White = gfx::kWhite;
inline constexpr Color Silver = gfx::kSilver;
inline constexpr Color Gray = gfx::kGray;
inline constexpr Color Navy = gfx::kNavy;
Color ButtonFace();
Color WindowBackground();
}  // namespace colors

struct FontSpec {
    std::string face = "Verdana";
    int height = -11;  // negative: character height in pixels
    bool bold = false;
    Color color = colors::Black;
    bool operator==(const FontSpec&) const = default;
};

// A font object shared by every control with the same face, height and weight; it
// lives until the program ends.
HFONT SharedFont(const FontSpec& style);

// The whole text of any window, as the system holds it.
std::wstring WindowText(HWND window);

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
};

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Handle() const { return handle_; }
    Control* Parent() const { return parent_; }
    const std::string& Name() const { return name_; }
    const std::vector<Control*>& Children() const { return children_; }
    // The control of the given name in this control's tree (this one included), or null.
    Control* Find(std::string_view name);

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // Position and size in the parent's client area (the screen for top-level windows).
    Bounds GetBounds() const;
    virtual void SetBounds(Bounds bounds);
    void SetPosition(int left, int top);
    void SetSize(int width, int height);
    int Left() const { return GetBounds().left; }
    int Top() const { return GetBounds().top; }
    int Width() const { return GetBounds().width; }
    int Height() const { return GetBounds().height; }

    bool Visible() const;
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const;
    virtual void SetEnabled(bool enabled);

    // Texts are UTF-8; the wide forms are the window's own, for names the user owns.
    virtual std::string Text() const;
    virtual void SetText(std::string_view text);
    std::wstring WideText() const;
    void SetWideText(std::wstring_view text);

    const FontSpec& Font() const { return font_; }
    virtual void SetFont(const FontSpec& font);
    // Background colour of controls that paint one (panels, labels, forms).
    Color BackgroundColor() const { return color_; }
    void SetColor(Color color);
    // The brush of the background colour, made on demand.
    HBRUSH BackgroundBrush();

    // True when the focus is on this control's window or one of its parts.
    bool Focused() const;
    // Visible and enabled, up to the top-level window.
    bool CanFocus() const;
    void SetFocus();

    void BringToFront();
    void Invalidate();
    void Repaint();  // invalidates and paints at once
    void SetCursor(HCURSOR cursor) { cursor_ = cursor; }
    // Right clicks on this control (or on children without their own) open the menu.
    void SetPopupMenu(PopupMenu* menu) { popupMenu_ = menu; }

    std::function<void()> onEnter;
    std::function<void()> onExit;
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void(int x, int y)> onMouseMove;

    // Performs a click as if the user had made it.
    virtual void Click() { FireClick(); }

    // What the control draws of itself, at (0,0) of the device context.
    virtual void Paint(HDC dc);

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static Control* FromHandle(HWND window);
    // The icon resource every window class of ours shows (0: the system's). Set it
    // before the first window is made: a class keeps the icon it was registered with.
    static void SetClassIcon(int resourceId);
    // Registers a window class of ours routed to WindowProc (once per name).
    static void RegisterOwnClass(const char* className, UINT classStyle = CS_DBLCLKS,
                                 HBRUSH background = nullptr);

protected:
    // parent may be null for top-level windows.
    Control(Control* parent, std::string name);

    void CreateOwn(const char* className, DWORD style, DWORD exStyle, Bounds bounds, std::string_view text = {},
                   HWND owner = nullptr);
    void CreateSystem(const char* className, DWORD style, DWORD exStyle, Bounds bounds, std::string_view text = {});
    void AdoptPart(HWND part);

    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Passes a message to the window's own procedure (system controls) or DefWindowProc.
    static LRESULT CallOriginal(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    virtual void HandleCommand(WORD /*notification*/) {}
    virtual LRESULT HandleNotify(NMHDR& /*header*/) { return 0; }
    // A brush for the background of a system child, or null for the default.
    virtual HBRUSH HandleControlColor(HDC /*dc*/) { return nullptr; }
    // A child moved or changed size.
    virtual void ChildBoundsChanged(Control& /*child*/) {}

    // Paints, into a device context whose origin is this control's top-left corner,
    // what lies beneath this control: the parent's Paint and the siblings under it.
    void PaintBeneath(HDC dc);

    void FireEnter() { if (onEnter) onEnter(); }
    void FireExit() { if (onExit) onExit(); }
    void FireClick() { if (onClick) onClick(); }

    Color color_ = colors::ButtonFace();
    FontSpec font_;

private:
    LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Painting and mouse events of windows of our own classes.
    LRESULT OwnWindowHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Within(HWND window) const;
    void Attach(HWND window, WNDPROC original);
    void Detach();

    Control* parent_ = nullptr;
    std::string name_;
    std::vector<Control*> children_;
    HWND handle_ = nullptr;
    std::vector<std::pair<HWND, WNDPROC>> subclassed_;  // windows with their original procedures
    int tag_ = 0;
    bool pressed_ = false;
    HCURSOR cursor_ = nullptr;
    PopupMenu* popupMenu_ = nullptr;
    UniqueBrush brush_;
    Color brushColor_ = 0;
};

}  // namespace ui
