#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/Bitmap.h"
#include "gfx/Rect.h"
#include "gif/ColorMap.h"
#include "gif/CompactOptions.h"
#include "gif/Extensions.h"
#include "gif/GIFException.h"
#include "gif/GIFTypes.h"
#include "gif/Graphic.h"

namespace gif {

// What a new image starts from unless it is given its own reduction.
inline constexpr ReductionSettings DefaultReduction{};
inline constexpr PixelCoding DefaultPixelCoding = PixelCoding::LzwCoding;

// Receives every warning of an image: who reported it, severity (always 1), text.
using WarningHandler = std::function<void(const void* sender, int severity, const std::string& message)>;

using gfx::Rect;

// An ordered list that owns its items.
template <class T>
class TGIFList {
public:
    TGIFList() = default;
    TGIFList(const TGIFList&) = delete;
    TGIFList& operator=(const TGIFList&) = delete;
    ~TGIFList() { Clear(); }

    int Count() const { return int(items_.size()); }
    bool Empty() const { return items_.empty(); }
    T& operator[](int index) const { return *items_.at(std::size_t(index)); }

    int Add(std::unique_ptr<T> item) {
        items_.push_back(std::move(item));
        return Count() - 1;
    }
    // Takes the item out, then destroys it.
    void Delete(int index) { Remove(index).reset(); }
    void Delete(const T& item) { Remove(item).reset(); }
    // Takes the item out without destroying it.
    std::unique_ptr<T> Remove(int index) {
        std::unique_ptr<T> item = std::move(items_.at(std::size_t(index)));
        items_.erase(items_.begin() + index);
        return item;
    }
    std::unique_ptr<T> Remove(const T& item) {
        const int index = IndexOf(item);
        return index < 0 ? nullptr : Remove(index);
    }
    int IndexOf(const T& item) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == &item) return int(i);
        return -1;
    }
    void Clear() {
        while (!items_.empty()) Delete(0);
    }

private:
    std::vector<std::unique_ptr<T>> items_;
};

class TGIFSubImage;
class TShortestLzwCoding;

using TGIFImageList = TGIFList<TGIFSubImage>;

class TGIFExtensionList : public TGIFList<TGIFExtension> {
public:
    // Every extension in its file form, in order.
    void SaveToStream(std::ostream& stream) const;
    // Recreates extensions from their file form until the stream ends and appends them.
    void LoadFromStream(std::istream& stream, TGIFSubImage& frame);
};

// The logical screen descriptor and the global colour table.
class TGIFHeader final : public TGIFItem {
public:
    explicit TGIFHeader(TGIFImage& image);

    std::uint16_t ScreenWidth = 0;
    std::uint16_t ScreenHeight = 0;
    std::uint8_t PackedFlags = 0;
    std::uint8_t BackgroundIndex = 0;
    std::uint8_t AspectRatio = 0;

    TGIFGlobalColorMap& ColorMap() { return colorMap_; }
    const TGIFGlobalColorMap& ColorMap() const { return colorMap_; }

    // Empties the global table and zeroes the descriptor.
    void Clear();
    void Assign(const TGIFHeader& source);
    // The packed flags as they are written: table present, colour resolution, sorted, size.
    std::uint8_t ComputePackedFlags() const;
    // Signature, version, descriptor and global table.
    void SaveToStream(std::ostream& stream) const override;

private:
    TGIFGlobalColorMap colorMap_;
};

// One frame: its place on the logical screen, pixel indices, local colour
// table and the extensions written before it.
class TGIFSubImage final : public TGIFItem {
public:
    // The frame is not in the image's list until AddFrame appends it.
    explicit TGIFSubImage(TGIFImage& image);
    ~TGIFSubImage() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Rect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    // A change of size replaces the pixels by zeros; the logical screen grows to hold the frame.
    void SetFrameBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetFrameBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetFrameBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetFrameBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetFrameBounds(left_, top_, width_, height); }
    // Places the frame at (left, top) with `pixels` of width x height, and returns the
    // pixels it held: a recording's frames change hands without a copy.
    std::vector<std::uint8_t> ExchangePixels(int left, int top, int width, int height, std::vector<std::uint8_t> pixels);

    // Bit 7 local table, bit 6 interlaced, bit 5 sorted, bits 0 to 2 table size.
    std::uint8_t PackedFlags() const { return packed_; }
    void SetPackedFlags(std::uint8_t flags) { packed_ = flags; }
    bool Interlaced() const { return packed_ & 0x40; }
    void SetInterlaced(bool interlaced);
    // The packed flags as they are written (a frame with a local table is never interlaced).
    std::uint8_t ComputePackedFlags() const;

    bool IsEmpty() const;
    // One byte per pixel, rows from the top, width bytes each.
    std::span<std::uint8_t> Data() { return pixels_; }
    std::span<const std::uint8_t> Data() const { return pixels_; }
    std::size_t DataSize() const { return pixels_.size(); }
    std::span<std::uint8_t> FrameRow(int y);
    std::uint8_t FramePixel(int x, int y);

    TGIFLocalColorMap& ColorMap() { return colorMap_; }
    const TGIFLocalColorMap& ColorMap() const { return colorMap_; }
    // The local table when it has entries, else the global one when it has, else the local one.
    TGIFColorMap& ActiveTable();
    const TGIFColorMap& ActiveTable() const;
    int FrameBits() const { return IndexBits(colorMap_.Count()); }

    TGIFExtensionList& Extensions() { return extensions_; }
    const TGIFExtensionList& Extensions() const { return extensions_; }
    // Creates an extension of kind T for this frame and appends it.
    template <class T>
    T& AddExtension() {
        auto extension = std::make_unique<T>(*this);
        T& added = *extension;
        extensions_.Add(std::move(extension));
        return added;
    }

    // The frame has a transparent colour in use; kept by its graphic control block.
    bool Transparent() const { return transparent_; }
    void SetTransparentFlag(bool transparent) { transparent_ = transparent; }
    TGIFGraphicControlExtension* GraphicControlExtension() const { return graphicControl_; }
    void SetGraphicControlExtension(TGIFGraphicControlExtension* extension) { graphicControl_ = extension; }
    // The transparent index of the graphic control block, 0 without one.
    int TransparentIndex() const;

    // The frame's bitmap: the picture it was made from, for display. The pixels and the
    // colour table are the frame's one copy of it, so the bitmap is made when asked for;
    // none once the pixels no longer are that picture (compacted, remapped, resized).
    std::optional<gfx::Bitmap> Bitmap() const;
    // The frame shows this bitmap, which must have the frame's size, pixels and table:
    // only its format is kept.
    void SetBitmap(const gfx::Bitmap& bitmap);
    // The frame shows a bitmap of this format made of its pixels and table.
    void SetBitmapFormat(gfx::PixelFormat format) { bitmap_ = format; }
    void DropBitmap() { bitmap_.reset(); }

    int NeededVersion() const override;

    // Compaction of animations (MaskAndTrimFrames.cpp).
    // Pixels that show the same colour as `previous` shows at their place become transparent.
    void MaskAgainst(TGIFSubImage* previous);
    // The same, when the caller knows the first frame of the image that is transparent
    // with no table of its own (or that there is none): a pass over every frame then
    // need not search the list for each one.
    void MaskAgainst(TGIFSubImage* previous, const TGIFSubImage* firstSharer);
    // The active table can take one more entry for a transparent colour.
    bool RoomForTransparent() const;
    // An index to use as this frame's transparent colour; may append black to a table.
    int TransparentSlot();
    int TransparentSlot(const TGIFSubImage* firstSharer);
    // Whether the frame is transparent and uses the global table, so that other frames
    // may share its transparent index.
    bool SharesTransparentIndex() const { return Transparent() && colorMap_.Count() == 0; }
    // The first frame of the image that does, or none.
    const TGIFSubImage* FirstSharer() const;
    // Cuts transparent rows and columns off the edges. Returns false when no pixel is
    // visible; the frame is then cut to its transparent top-left pixel.
    bool TrimFrame();

    // Deletes the extensions, empties the local table, frees the pixels, size 0 x 0.
    void Clear();
    // Replaces this frame by a copy of source; extensions are recreated as reading their
    // file form back makes them.
    void Assign(const TGIFSubImage& source);
    // The same, taking the source's pixels instead of copying them; the source is left
    // empty.
    void Assign(TGIFSubImage&& source);
    // Extensions, then (when not empty) descriptor, local table and coded pixels.
    void SaveToStream(std::ostream& stream) const override;
    // As above, with the image's colour bits already known (a whole file asks once). With
    // LzwCoding, the pixels are coded in the fewest bytes any LZW decoder reads as they
    // are, by `lzw` where given (a whole file lends one to all its frames).
    void SaveToStream(std::ostream& stream, int imageBits, TShortestLzwCoding* lzw) const;

private:
    // The logical screen grows to hold the frame, with a warning where it had a size.
    void GrowScreenToHold();
    // Assign's work once the pixels are in.
    void AssignAllButPixels(const TGIFSubImage& source);

    std::uint16_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::uint8_t packed_ = 0;
    std::vector<std::uint8_t> pixels_;
    TGIFLocalColorMap colorMap_;
    TGIFExtensionList extensions_;
    bool transparent_ = false;
    TGIFGraphicControlExtension* graphicControl_ = nullptr;
    std::optional<gfx::PixelFormat> bitmap_;  // the format Bitmap() gives, while there is one
};

// How the frame leaves the screen after its time (NoneSpecified without a graphic control block).
inline Disposal DisposalOf(const TGIFSubImage& frame) {
    const TGIFGraphicControlExtension* control = frame.GraphicControlExtension();
    return control ? control->Disposal() : Disposal::NoneSpecified;
}

class TGIFTrailer final : public TGIFItem {
public:
    using TGIFItem::TGIFItem;
    void SaveToStream(std::ostream& stream) const override;
};

// A GIF picture in memory, still or animated.
class TGIFImage final : public Graphic {
public:
    // Pictures added later are reduced as `reduction` says.
    explicit TGIFImage(const ReductionSettings& reduction = DefaultReduction);
    ~TGIFImage() override;

    TGIFHeader& Header() { return *header_; }
    const TGIFHeader& Header() const { return *header_; }
    TGIFColorMap& GlobalColorMap() { return header_->ColorMap(); }
    const TGIFColorMap& GlobalColorMap() const { return header_->ColorMap(); }
    TGIFImageList& Images() { return frames_; }
    const TGIFImageList& Images() const { return frames_; }

    int Width() const override { return header_->ScreenWidth; }
    int Height() const override { return header_->ScreenHeight; }
    // Refuse a screen smaller than a frame.
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    bool Empty() const override { return IsEmpty(); }
    bool IsEmpty() const { return frames_.Empty(); }

    void ClearImage();
    // Appends a frame made for this image; returns its index.
    int AddFrame(std::unique_ptr<TGIFSubImage> frame);
    // Appends a frame imported from the bitmap (which may be converted to 24 bits).
    int AddFrame(gfx::Bitmap& bitmap);

    int ImageBits() const;
    int ColorResolution() const { return ImageBits() - 1; }
    // 0 without frames, else the highest version a frame needs.
    int NeededVersion() const;

    void Assign(const Graphic* source) override;
    // Replaces the content by one frame imported from the bitmap.
    void Assign(gfx::Bitmap& bitmap);
    void GifCopy(const TGIFImage& source);
    // The same copy, taking the source's pixels instead of copying them: for a source
    // about to be thrown away, such as a recording once it is shown.
    void GifCopy(TGIFImage&& source);
    std::unique_ptr<Graphic> Clone() const override;

    // One global table, sorted by use, for all frames (UnifyColorTables.cpp).
    void UnifyColorTables();
    // Makes an animation smaller without changing what it shows (CompactFrames.cpp).
    // The reduction is only looked at with RequantizeColors, which reduces nothing.
    void CompactFrames(CompactOptions options, ReductionMethod reduction = ReductionMethod::NoReduction);

    // The whole file; "Unsupported GIF version" without frames.
    void SaveToStream(std::ostream& stream) const override;

    void Warning(const void* sender, int severity, const std::string& message) const;
    // Lets the parts of a long operation that live outside the image report to its progress event.
    void ReportProgress(ProgressStage stage, int percent, const std::string& message) const {
        Progress(stage, percent, message);
    }

    // Notifies the listeners of a change of the content.
    void NotifyChanged() { Changed(); }

    ReductionMethod Reduction;
    int PaletteBits;
    DitherKind Dithering;
    gif::PixelCoding PixelCoding = DefaultPixelCoding;
    gif::WarningHandler WarningHandler;

private:
    // GifCopy's work; a source that is not const gives up its pixels.
    template <class Source>
    void CopyFrames(Source& source);

    std::unique_ptr<TGIFHeader> header_;
    TGIFImageList frames_;
};

}  // namespace gif
