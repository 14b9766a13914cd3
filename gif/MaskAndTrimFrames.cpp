// Per-frame compaction: pixels that equal what the frame before shows become
// transparent, and transparent borders are cut off.
#include <algorithm>
#include <cstring>

#include "gif/ColorKeys.h"
#include "gif/GIFImage.h"
#include "gif/PixelScan.h"

namespace gif {
namespace {

// Whether two entries other than `except` hold the same colour.
bool HasDuplicateColors(const TGIFColorMap& table, int except) {
    std::vector<std::uint32_t> keys;
    for (int i = 0; i < table.Count(); ++i)
        if (i != except) keys.push_back(ColorKey(table.Entries()[std::size_t(i)]));
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

// The overlapping rows of two frames, addressed in screen coordinates.
class Overlap {
public:
    Overlap(TGIFSubImage& frame, TGIFSubImage& previous, const Rect& area)
        : frame_(frame), previous_(previous), area_(area) {}

    const Rect& Area() const { return area_; }
    std::uint8_t* FrameAt(int x, int y) { return At(frame_, x, y); }
    std::uint8_t* PreviousAt(int x, int y) { return At(previous_, x, y); }
    bool PreviousShows(std::uint8_t index) {
        const std::size_t width = std::size_t(area_.right - area_.left);
        for (int y = area_.top; y < area_.bottom; ++y)
            if (ContainsByte(PreviousAt(area_.left, y), width, index)) return true;
        return false;
    }

private:
    static std::uint8_t* At(TGIFSubImage& f, int x, int y) {
        return f.Data().data() + std::size_t(y - f.Top()) * std::size_t(f.Width()) + std::size_t(x - f.Left());
    }

    TGIFSubImage& frame_;
    TGIFSubImage& previous_;
    Rect area_;
};

}  // namespace

bool TGIFSubImage::RoomForTransparent() const {
    const int local = colorMap_.Count();
    if (local > 0) return local < 256;
    const int global = Image()->GlobalColorMap().Count();
    return global >= 1 && global <= 255;
}

const TGIFSubImage* TGIFSubImage::FirstSharer() const {
    const TGIFImageList& frames = Image()->Images();
    for (int i = 0; i < frames.Count(); ++i)
        if (&frames[i] != this && frames[i].SharesTransparentIndex()) return &frames[i];
    return nullptr;
}

int TGIFSubImage::TransparentSlot() { return TransparentSlot(colorMap_.Count() > 0 ? nullptr : FirstSharer()); }

int TGIFSubImage::TransparentSlot(const TGIFSubImage* firstSharer) {
    if (colorMap_.Count() > 0) return colorMap_.AppendColor(gfx::kBlack);
    // Sharing is only safe when this frame does not show that index as a colour.
    if (firstSharer && firstSharer != this && !UsesIndex(*this, firstSharer->TransparentIndex()))
        return firstSharer->TransparentIndex();
    return Image()->GlobalColorMap().AppendColor(gfx::kBlack);
}

void TGIFSubImage::MaskAgainst(TGIFSubImage* previous) { MaskAgainst(previous, FirstSharer()); }

void TGIFSubImage::MaskAgainst(TGIFSubImage* previous, const TGIFSubImage* firstSharer) {
    if (IsEmpty() || !previous || previous->IsEmpty()) return;
    if (RestoresArea(DisposalOf(*previous))) return;
    const Rect area = Intersection(BoundsRect(), previous->BoundsRect());
    if (area.Empty()) return;

    const bool wasTransparent = Transparent();
    bool pending = false;
    int transparent = 0;
    if (wasTransparent)
        transparent = TransparentIndex();
    else if (RoomForTransparent())
        pending = true;
    else
        return;
    const bool previousTransparent = previous->Transparent();
    const int previousIndex = previousTransparent ? previous->TransparentIndex() : -1;

    Overlap overlap(*this, *previous, area);
    const int width = area.right - area.left;
    int startX = area.left, startY = area.top;

    if (pending) {
        // The transparent entry is only taken once a pixel needs it.
        const ColorKeys mine = KeysOf(ActiveTable(), 1);
        const ColorKeys theirs = KeysOf(previous->ActiveTable(), &previous->ActiveTable() == &ActiveTable() ? 1 : 2);
        bool found = false;
        for (int y = area.top; y < area.bottom && !found; ++y) {
            const std::uint8_t* f = overlap.FrameAt(area.left, y);
            const std::uint8_t* g = overlap.PreviousAt(area.left, y);
            for (int x = 0; x < width; ++x) {
                if (g[x] == previousIndex) continue;
                if (mine[f[x]] == theirs[g[x]]) {
                    startX = area.left + x;
                    startY = y;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            bitmap_.reset();
            return;
        }
        transparent = TransparentSlot(firstSharer);
    }

    // Colours are compared in the tables as they are now, after the slot was taken.
    const TGIFColorMap& myTable = ActiveTable();
    const auto t = std::uint8_t(transparent);
    const bool sameTable = &previous->ActiveTable() == &myTable;
    // Equal indices show equal colours and nothing else does, as long as the only
    // entry that may repeat a colour is the transparent one and the previous frame
    // does not show that entry here.
    const bool previousHidesSlot = previousTransparent && previousIndex == transparent;
    if (sameTable && !HasDuplicateColors(myTable, transparent) &&
        (previousHidesSlot || !overlap.PreviousShows(t))) {
        // Equal indices, and only they, show equal colours.
        for (int y = startY; y < area.bottom; ++y) {
            const int x0 = y == startY ? startX : area.left;
            std::uint8_t* f = overlap.FrameAt(x0, y);
            const std::uint8_t* g = overlap.PreviousAt(x0, y);
            const int n = area.right - x0;
            if (previousTransparent) {
                const auto s = std::uint8_t(previousIndex);
                for (int x = 0; x < n; ++x) f[x] = (f[x] == g[x] && g[x] != s) ? t : f[x];
            } else {
                for (int x = 0; x < n; ++x) f[x] = f[x] == g[x] ? t : f[x];
            }
        }
    } else {
        const ColorKeys mine = KeysOf(myTable, 1);
        const ColorKeys theirs = KeysOf(previous->ActiveTable(), sameTable ? 1 : 2);
        for (int y = startY; y < area.bottom; ++y) {
            const int x0 = y == startY ? startX : area.left;
            std::uint8_t* f = overlap.FrameAt(x0, y);
            const std::uint8_t* g = overlap.PreviousAt(x0, y);
            for (int x = 0; x < area.right - x0; ++x) {
                if (f[x] == t || g[x] == previousIndex) continue;
                if (mine[f[x]] == theirs[g[x]]) f[x] = t;
            }
        }
    }

    if (!wasTransparent) {
        TGIFGraphicControlExtension* control = GraphicControlExtension();
        if (!control) control = &AddExtension<TGIFGraphicControlExtension>();
        control->SetTransparent(true);
        control->SetTransparentIndex(transparent);
    }
    bitmap_.reset();
}

bool TGIFSubImage::TrimFrame() {
    if (IsEmpty() || !Transparent()) return true;
    const auto t = std::uint8_t(TransparentIndex());
    const std::size_t width = width_;
    // The box around every pixel that is not transparent: the same cut as taking whole
    // transparent columns off the sides and then whole rows off the top and bottom.
    std::size_t left = width, right = 0;
    int top = -1, bottom = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = pixels_.data() + std::size_t(y) * width;
        const std::size_t first = FirstOther(row, width, t);
        if (first == width) continue;
        left = std::min(left, first);
        right = std::max(right, EndOfOthers(row, width, t));
        if (top < 0) top = y;
        bottom = y;
    }
    const bool visible = top >= 0;
    if (!visible) {
        // One transparent pixel remains, so the frame can still carry its time.
        left = 0;
        right = 1;
        top = bottom = 0;
    }
    const std::size_t newWidth = right - left;
    const int newHeight = bottom - top + 1;
    if (newWidth == width && newHeight == height_) return visible;

    // Rows go in as they are copied: the new block's pages are written once.
    std::vector<std::uint8_t> cropped;
    cropped.reserve(newWidth * std::size_t(newHeight));
    for (int y = 0; y < newHeight; ++y) {
        const std::uint8_t* row = pixels_.data() + std::size_t(top + y) * width + left;
        cropped.insert(cropped.end(), row, row + newWidth);
    }
    pixels_ = std::move(cropped);
    left_ = std::uint16_t(left_ + left);
    top_ = std::uint16_t(top_ + top);
    width_ = std::uint16_t(newWidth);
    height_ = std::uint16_t(newHeight);
    bitmap_.reset();
    return visible;
}

}  // namespace gif
