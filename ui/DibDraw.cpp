#include "ui/DibDraw.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "ui/Handles.h"

namespace ui {
namespace {

struct DibInfo {
    BITMAPINFOHEADER header{};
    RGBQUAD colors[256]{};
};

DibInfo InfoFor(const gfx::Bitmap& bitmap) {
    DibInfo info;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = bitmap.Width();
    info.header.biHeight = bitmap.Height();  // positive: bottom-up, as stored
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(gfx::BitsPerPixel(bitmap.Format()));
    info.header.biCompression = BI_RGB;
    const auto& table = bitmap.ColorTable();
    info.header.biClrUsed = DWORD(table.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        info.colors[i] = {table[i].blue, table[i].green, table[i].red, 0};
    return info;
}

}  // namespace

void DrawBitmap(HDC dc, const gfx::Bitmap& bitmap, int x, int y) {
    if (bitmap.Empty()) return;
    const DibInfo info = InfoFor(bitmap);
    ::SetDIBitsToDevice(dc, x, y, DWORD(bitmap.Width()), DWORD(bitmap.Height()), 0, 0, 0, UINT(bitmap.Height()),
                        bitmap.Bits().data(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

gfx::Bitmap CopyFromDc(HDC dc, int x, int y, int width, int height) {
    gfx::Bitmap result(width, height, gfx::PixelFormat::Bits24);
    if (result.Empty()) return result;
    DibInfo info = InfoFor(result);
    void* bits = nullptr;
    UniqueBitmap section(::CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueMemoryDc memory(::CreateCompatibleDC(dc));
    if (!section || !memory) throw std::runtime_error("Out of GDI resources");
    {
        SelectGuard select(memory.Get(), section.Get());
        ::BitBlt(memory.Get(), 0, 0, width, height, dc, x, y, SRCCOPY);
        ::GdiFlush();
    }
    std::memcpy(result.Bits().data(), bits, result.Bits().size());
    return result;
}

gfx::Bitmap CopyFromScreen(int x, int y, int width, int height) {
    const WindowDc screen = WindowDc::Whole(::GetDesktopWindow());
    return CopyFromDc(screen.Get(), x, y, width, height);
}

}  // namespace ui
