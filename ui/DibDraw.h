#pragma once
// Moves pixels between gfx bitmaps and device contexts, exactly.
#include <windows.h>

#include "gfx/Bitmap.h"

namespace ui {

// Draws a bitmap 1:1 at (x, y).
void DrawBitmap(HDC dc, const gfx::Bitmap& bitmap, int x, int y);

// Copies a rectangle of a device context into a new 24-bit bitmap.
gfx::Bitmap CopyFromDc(HDC dc, int x, int y, int width, int height);

// Copies a rectangle of the whole screen (the desktop window's device context).
gfx::Bitmap CopyFromScreen(int x, int y, int width, int height);

}  // namespace ui
