/*
 * Describes gfx bitmaps to GDI as DIBs so that their bytes can be used as they are stored. Drawing
 * hands those bytes straight to the target; copying goes the other way, through a DIB section that
 * GDI draws into and the program reads as plain memory. The one-shot copies build a canvas, fill
 * it and take a bitmap out of it.
 */
#include "ui/DibDraw.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "ui/Handles.h"

namespace ui {
namespace {

// BITMAPINFO declares room for one colour only. This has the same layout with room for 256, so a
// pointer to it can be cast; a colour table must not be longer than that.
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

DibCanvas::DibCanvas(HDC compatible, int width, int height) : width_(width), height_(height) {
    // Made only for its format and byte count, so that the header and the length of bits_ agree
    // with what Assign and CopyTo copy.
    const gfx::Bitmap shape(width, height, gfx::PixelFormat::Bits24);
    DibInfo info = InfoFor(shape);
    void* bits = nullptr;
    section_.Reset(::CreateDIBSection(compatible, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    memory_.Reset(::CreateCompatibleDC(compatible));
    if (!section_ || !memory_) throw std::runtime_error("Out of GDI resources");
    ::SelectObject(memory_.Get(), section_.Get());
    bits_ = {static_cast<std::uint8_t*>(bits), shape.Bits().size()};
}

// GDI may queue its drawing, so the flush at the end is needed before CopyTo reads the section's
// memory directly.
void DibCanvas::CopyFrom(HDC dc, int x, int y, int width, int height, int destX, int destY) {
    // Where dc clips, BitBlt leaves the canvas as it was: make that black first.
    RECT shown{};
    const int kind = ::GetClipBox(dc, &shown);
    // Only a region of one rectangle can be judged by its box; a complex one may have holes. With
    // a box from 0 to 800, x = 700 and width = 200 reach 900, so black goes in first.
    const bool whole = kind == SIMPLEREGION && x >= shown.left && y >= shown.top && x + width <= shown.right &&
                       y + height <= shown.bottom;
    if (!whole) ::PatBlt(memory_.Get(), destX, destY, width, height, BLACKNESS);
    ::BitBlt(memory_.Get(), destX, destY, width, height, dc, x, y, SRCCOPY);
    ::GdiFlush();
}

void DibCanvas::Assign(const gfx::Bitmap& picture) {
    if (picture.Width() != width_ || picture.Height() != height_ || picture.Format() != gfx::PixelFormat::Bits24)
        throw std::logic_error("The picture does not fit the canvas");
    std::memcpy(bits_.data(), picture.Bits().data(), bits_.size());
}

void DibCanvas::CopyTo(gfx::Bitmap& bitmap) const {
    if (bitmap.Width() != width_ || bitmap.Height() != height_ || bitmap.Format() != gfx::PixelFormat::Bits24)
        bitmap = gfx::Bitmap(width_, height_, gfx::PixelFormat::Bits24);
    std::memcpy(bitmap.Bits().data(), bits_.data(), bits_.size());
}

gfx::Bitmap CopyFromDc(HDC dc, int x, int y, int width, int height) {
    gfx::Bitmap result(width, height, gfx::PixelFormat::Bits24);
    // GDI makes no DIB section without pixels, so the canvas would throw here.
    if (result.Empty()) return result;
    DibCanvas canvas(dc, width, height);
    canvas.CopyFrom(dc, x, y, width, height, 0, 0);
    canvas.CopyTo(result);
    return result;
}

gfx::Bitmap CopyFromScreen(int x, int y, int width, int height) {
    const WindowDc screen = WindowDc::Whole(::GetDesktopWindow());
    return CopyFromDc(screen.Get(), x, y, width, height);
}

}  // namespace ui
