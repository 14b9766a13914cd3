#pragma once

namespace gfx {

// A rectangle by its edges, as Windows' RECT: left and top are the first column and
// row inside, right and bottom the first ones past it, so Width() is right - left.
// The GIF model (frame bounds), the LCD geometry (grab layout) and the colour
// picker's layout share it.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    // Holds no pixel.
    constexpr bool Empty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The part two rectangles share (Empty() when they share no pixel).
constexpr Rect Intersection(const Rect& a, const Rect& b) {
    return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
            a.bottom < b.bottom ? a.bottom : b.bottom};
}

}  // namespace gfx
