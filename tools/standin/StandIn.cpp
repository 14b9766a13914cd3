// A window that plays the calculator emulator for tests and demos: its title
// names the model, its outer width is the emulator's for the chosen view and
// skin, and it paints a known LCD picture exactly where the emulator would.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/standin/LcdScene.h"
#include "tools/standin/StandInOptions.h"
#include "ui/DibDraw.h"
#include "ui/Handles.h"

namespace {

using namespace standin;

constexpr UINT_PTR kTimerId = 1;
constexpr COLORREF kFaceColor = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kBodyColor = RGB(0x3A, 0x40, 0x4C);
constexpr COLORREF kBezelColor = RGB(0x5E, 0x66, 0x74);
constexpr COLORREF kKeyColor = RGB(0x22, 0x26, 0x2E);
constexpr COLORREF kKeyAccent = RGB(0x3E, 0x7C, 0xC8);

// The state behind the window. WinMain fills in the options, geometry and sizes before the window
// exists; after that only step changes.
struct StandIn {
    Options options;
    core::LcdGeometryEntry geometry{};
    int step = 0;
    int windowWidth = 0, windowHeight = 0;
};

// Points at WinMain's local, which outlives the message loop. Paint and Advance use it without a
// null check, so it must be set before the window is created.
StandIn* g_standIn = nullptr;

void FillSolid(HDC dc, RECT r, COLORREF color) {
    ui::UniqueBrush brush(::CreateSolidBrush(color));
    ::FillRect(dc, &r, brush.Get());
}

void DrawCaption(HDC dc, RECT r, const std::string& title) {
    // A two-tone caption like a classic title bar.
    const int mid = (r.left + r.right) / 2;
    FillSolid(dc, {r.left, r.top, mid, r.bottom}, RGB(0x0A, 0x24, 0x6A));
    FillSolid(dc, {mid, r.top, r.right, r.bottom}, RGB(0x3A, 0x6E, 0xA5));
    // A negative height asks for the character height rather than the cell height. The guard is
    // declared after the font so that it is destroyed first, as GDI objects should not be deleted
    // while selected.
    ui::UniqueFont font(::CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma"));
    ui::SelectGuard select(dc, font.Get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    RECT text = {r.left + 4, r.top, r.right - 4, r.bottom};
    ::DrawTextA(dc, title.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void DrawKeys(HDC dc, int left, int top, int right, int bottom) {
    const int columns = 5;
    const int keyW = (right - left) / columns;
    // Keys are half as high as wide, but at least 6, which also keeps the row step below positive.
    // A 24-pixel column gives keys 12 high and a step of 18.
    const int keyH = keyW / 2 > 6 ? keyW / 2 : 6;
    ui::UniqueBrush key(::CreateSolidBrush(kKeyColor));
    ui::UniqueBrush accent(::CreateSolidBrush(kKeyAccent));
    ui::UniquePen pen(::CreatePen(PS_SOLID, 1, kBezelColor));
    ui::SelectGuard selectPen(dc, pen.Get());
    int row = 0;
    // Only rows that fit whole are drawn, so a low window may get none.
    for (int y = top; y + keyH <= bottom; y += keyH + keyH / 2, ++row) {
        for (int c = 0; c < columns; ++c) {
            const int x = left + c * keyW;
            ui::SelectGuard selectBrush(dc, (row == 0 && c < 2) ? accent.Get() : key.Get());
            ::RoundRect(dc, x + 2, y, x + keyW - 2, y + keyH, 5, 5);
        }
    }
}

// Draws everything into a memory bitmap and copies it to the window in one go, so a half-drawn
// picture never shows.
void Paint(HWND window, HDC target) {
    const StandIn& s = *g_standIn;
    RECT client;
    ::GetClientRect(window, &client);
    ui::UniqueMemoryDc memory(::CreateCompatibleDC(target));
    // The bitmap is made to match the target, because a new memory DC holds a monochrome bitmap
    // and would yield another one.
    ui::UniqueBitmap canvas(::CreateCompatibleBitmap(target, client.right, client.bottom));
    ui::SelectGuard select(memory.Get(), canvas.Get());
    HDC dc = memory.Get();

    // Where the window's outer corner lies in client coordinates, whatever frame
    // the window system draws.
    RECT outer;
    ::GetWindowRect(window, &outer);
    POINT origin = {0, 0};
    ::ClientToScreen(window, &origin);
    // The geometry counts from the window's outer corner, but drawing counts from the client
    // corner. Without a frame both shifts are 0; a frame 3 wide gives dx = -3, so an offset of 10
    // lands at client x = 7.
    const int dx = outer.left - origin.x, dy = outer.top - origin.y;
    const auto& g = s.geometry;
    const int lcdX = dx + g.offsetX, lcdY = dy + g.offsetY;
    const std::string title = WindowTitle(s.options);

    if (s.options.skin == core::EmulatorSkin::None) {
        FillSolid(dc, client, kFaceColor);
        DrawCaption(dc, {dx + 4, dy + 4, dx + s.windowWidth - 4, dy + 22}, title);
    } else {
        FillSolid(dc, client, RGB(0x20, 0x22, 0x28));
        ui::UniqueBrush body(::CreateSolidBrush(kBodyColor));
        // The null pen leaves out the outline. GDI then draws the shape one pixel smaller, which
        // the + 1 on the right and bottom makes up for.
        ui::UniquePen none(::CreatePen(PS_NULL, 0, 0));
        {
            ui::SelectGuard b(dc, body.Get());
            ui::SelectGuard p(dc, none.Get());
            ::RoundRect(dc, dx, dy, dx + s.windowWidth + 1, dy + s.windowHeight + 1, 24, 24);
        }
        // The caption is 16 high where there is room and shrinks when the LCD sits near the top:
        // an offsetY of 20 gives 12.
        const int captionBottom = g.offsetY - 8 > 14 ? 16 : g.offsetY - 8;
        DrawCaption(dc, {dx + 8, dy + 2, dx + s.windowWidth - 8, dy + 2 + captionBottom}, title);
        // A narrow side margin gets a thinner bezel that still leaves 2 pixels of body: an offsetX
        // of 9 gives 7.
        const int bezel = g.offsetX >= 12 ? 8 : g.offsetX - 2;
        FillSolid(dc, {lcdX - bezel, lcdY - bezel, lcdX + g.lcdWidth + bezel, lcdY + g.lcdHeight + bezel}, kBezelColor);
        DrawKeys(dc, dx + 10, lcdY + g.lcdHeight + bezel + 10, dx + s.windowWidth - 10, dy + s.windowHeight - 12);
    }
    const int scale = g.view == core::EmulatorView::Large2x ? 2 : 1;
    // The LCD goes on last, so no decoration can cover its pixels.
    ui::DrawBitmap(dc, RenderLcd(s.options.content, g.lcdWidth, g.lcdHeight, scale, s.step), lcdX, lcdY);
    ::BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

// UpdateWindow paints before it returns, so the new step has been drawn when this function ends.
void Advance(HWND window) {
    ++g_standIn->step;
    ::InvalidateRect(window, nullptr, FALSE);
    ::UpdateWindow(window);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint also marks the window as valid; without it Windows would keep sending
            // WM_PAINT.
            HDC dc = ::BeginPaint(window, &ps);
            Paint(window, dc);
            ::EndPaint(window, &ps);
            return 0;
        }
        // Claims the background is erased, since Paint covers the whole client area; erasing first
        // would flicker.
        case WM_ERASEBKGND: return 1;
        case WM_TIMER: Advance(window); return 0;
        // The reply is the new step number, given after painting, so a sender that waits for it
        // knows which picture was drawn.
        case kStepMessage: Advance(window); return g_standIn->step;
        case WM_NCHITTEST: {
            // The drawn caption drags the window, as a title bar would.
            const LRESULT hit = ::DefWindowProcA(window, message, wParam, lParam);
            // The casts to short keep the sign, as screen coordinates are negative on a monitor
            // left of or above the primary one.
            POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
            ::ScreenToClient(window, &p);
            return (hit == HTCLIENT && p.y < 22) ? HTCAPTION : hit;
        }
        case WM_DESTROY: ::PostQuitMessage(0); return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// DPI awareness comes first, so that sizes and positions are real pixels. The result is 2 for bad
// options or a view without geometry, 1 when no window can be made, and otherwise the quit code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    ::SetProcessDPIAware();
    StandIn standIn;
    const std::vector<std::string> args(__argv + 1, __argv + __argc);
    if (const auto error = ParseOptions(args, standIn.options)) {
        ::MessageBoxA(nullptr, error->c_str(), "LCD stand-in", MB_OK | MB_ICONERROR);
        return 2;
    }
    const auto geometry = core::LcdGeometryFor(standIn.options.model, standIn.options.view, standIn.options.skin);
    if (!geometry) return 2;
    standIn.geometry = *geometry;
    // The offset changes only the outer width; the LCD keeps its size and place.
    standIn.windowWidth = geometry->windowWidth + standIn.options.widthOffset;
    // Without a skin a 4-pixel edge is enough. With one, the keys need room: an LCD 64 high with
    // offsetX 20 gets 64 + 40 + 40 = 144 below it.
    const int below = standIn.options.skin == core::EmulatorSkin::None ? 4 : geometry->lcdHeight + 2 * geometry->offsetX + 40;
    standIn.windowHeight = geometry->offsetY + geometry->lcdHeight + below;
    g_standIn = &standIn;

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "LumigrabLcdStandIn";
    ::RegisterClassA(&wc);
    const std::string title = WindowTitle(standIn.options);
    // A popup window without a caption style leaves the title bar to Paint and the dragging to
    // WM_NCHITTEST.
    HWND window = ::CreateWindowExA(0, wc.lpszClassName, title.c_str(), WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                    standIn.options.x, standIn.options.y, standIn.windowWidth, standIn.windowHeight,
                                    nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    // Without the timer, the scene moves only when kStepMessage arrives.
    if (standIn.options.advance == Advance::Timer) ::SetTimer(window, kTimerId, UINT(standIn.options.intervalMs), nullptr);
    ::ShowWindow(window, show == SW_HIDE ? SW_SHOWNORMAL : show);
    ::UpdateWindow(window);

    MSG msg;
    // GetMessage gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return int(msg.wParam);
}
