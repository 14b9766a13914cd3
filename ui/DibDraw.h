#pragma once
// Moves pixels between gfx bitmaps and device contexts, exactly.
#include <windows.h>

#include <cstdint>
#include <span>

#include "gfx/Bitmap.h"
#include "ui/Handles.h"

namespace ui {

// Draws a bitmap 1:1 at (x, y).
void DrawBitmap(HDC dc, const gfx::Bitmap& bitmap, int x, int y);

// A 24-bit DIB section selected into a memory device context, kept between copies:
// copying into it again makes no GDI object and touches no fresh memory. Its rows are
// stored as a 24-bit gfx::Bitmap of its size stores them.
class DibCanvas {
public:
    // A black canvas; throws when GDI is out of resources.
    DibCanvas(HDC compatible, int width, int height);
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The memory context that holds the canvas, to copy from it.
    HDC Dc() const { return memory_.Get(); }

    // Copies a width x height rectangle of dc at (x, y) to (destX, destY). What dc
    // does not show of the rectangle comes out black, as on a fresh canvas.
    void CopyFrom(HDC dc, int x, int y, int width, int height, int destX, int destY);
    // The pixels of a bitmap of the canvas's size, in 24 bits.
    void Assign(const gfx::Bitmap& picture);
    // Makes the bitmap a 24-bit copy of the canvas, reusing its storage when it fits.
    void CopyTo(gfx::Bitmap& bitmap) const;

private:
    int width_, height_;
    std::span<std::uint8_t> bits_;
    // In this order so that the memory context, which holds the section selected,
    // goes first.
    UniqueBitmap section_;
    UniqueMemoryDc memory_;
};

// Copies a rectangle of a device context into a new 24-bit bitmap.
gfx::Bitmap CopyFromDc(HDC dc, int x, int y, int width, int height);

// Copies a rectangle of the whole screen (the desktop window's device context).
gfx::Bitmap CopyFromScreen(int x, int y, int width, int height);

}  // namespace ui
