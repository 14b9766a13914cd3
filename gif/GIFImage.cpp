/*
 * Keeps a GIF image in memory: a header with the screen size and global table, and a list of
 * frames with indices, tables and extensions. Each frame belongs to one image and calls back into
 * it, to enlarge the screen when its bounds outgrow it and to pass on warnings. Bitmaps enter
 * through AddFrame, which has ImportBitmap fill a new frame before it joins the list. Copying an
 * image rebuilds its frames for the new owner, moving the pixels when the source may be emptied.
 */
#include "gif/GIFImage.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <type_traits>

#include "gif/FrameImport.h"
#include "gif/Progress.h"

namespace gif {
namespace {

// The file stores sizes and positions as 16-bit words.
constexpr int kMaxDimension = 0xFFFF;

void CheckDimension(int value) {
    if (value < 0 || value > kMaxDimension) throw GIFException(msg::InvalidImageDimensions);
}

void CheckFrameBounds(int left, int top, int width, int height) {
    for (int v : {left, top, width, height}) CheckDimension(v);
    // Left 40000 and width 30000 pass singly, but their sum of 70000 would need a screen too wide
    // for the format. The sum is an int and cannot overflow.
    if (left + width > kMaxDimension || top + height > kMaxDimension) throw GIFException(msg::InvalidImageDimensions);
}

}  // namespace

void TGIFItem::ReportWarning(const std::string& message) const {
    // An item without an image drops the warning.
    if (image_) image_->Warning(this, 1, message);
}

// Header

TGIFHeader::TGIFHeader(TGIFImage& image) : TGIFItem(&image), colorMap_(*this) {}

void TGIFHeader::Clear() {
    colorMap_.Clear();
    ScreenWidth = ScreenHeight = 0;
    PackedFlags = BackgroundIndex = AspectRatio = 0;
}

void TGIFHeader::Assign(const TGIFHeader& source) {
    if (&source == this) return;
    colorMap_.Assign(source.colorMap_);
    ScreenWidth = source.ScreenWidth;
    ScreenHeight = source.ScreenHeight;
    PackedFlags = source.PackedFlags;
    BackgroundIndex = source.BackgroundIndex;
    AspectRatio = source.AspectRatio;
}

std::uint8_t TGIFHeader::ComputePackedFlags() const {
    // The size field comes from the whole image, not just the global table, and has to equal the
    // ImageBits that SaveToStream uses to write that table.
    const int bits = Image() ? Image()->ImageBits() : colorMap_.Bits();
    // The value bits - 1 goes in twice, as table size and as colour resolution: 5 bits give 0x44,
    // and 0xC4 once a table is present.
    int flags = ((bits - 1) & 7) | (((bits - 1) & 7) << 4);
    if (colorMap_.Count() > 0) {
        flags |= 0x80;
        if (colorMap_.Sorted()) flags |= 0x08;
    }
    return std::uint8_t(flags);
}

// Frame

TGIFSubImage::TGIFSubImage(TGIFImage& image) : TGIFItem(&image), colorMap_(*this) {}

TGIFSubImage::~TGIFSubImage() {
    // The graphic control block reaches back into the frame while it goes.
    extensions_.Clear();
}

void TGIFSubImage::SetFrameBounds(int left, int top, int width, int height) {
    CheckFrameBounds(left, top, width, height);
    // A mere move keeps the pixels. A change of size discards them for zeros, and the remembered
    // bitmap format with them.
    const bool resized = width != width_ || height != height_;
    left_ = std::uint16_t(left);
    top_ = std::uint16_t(top);
    width_ = std::uint16_t(width);
    height_ = std::uint16_t(height);
    if (resized) {
        bitmap_.reset();
        pixels_.assign(std::size_t(width) * std::size_t(height), 0);
        // Assigning fewer pixels keeps the old capacity; this asks for it to be released.
        pixels_.shrink_to_fit();
    }
    GrowScreenToHold();
}

std::vector<std::uint8_t> TGIFSubImage::ExchangePixels(int left, int top, int width, int height,
                                                       std::vector<std::uint8_t> pixels) {
    CheckFrameBounds(left, top, width, height);
    // Both checks come before the first change, so a failed call leaves the frame as it was.
    if (pixels.size() != std::size_t(width) * std::size_t(height)) throw GIFException(msg::InvalidImageDimensions);
    left_ = std::uint16_t(left);
    top_ = std::uint16_t(top);
    width_ = std::uint16_t(width);
    height_ = std::uint16_t(height);
    bitmap_.reset();
    // The caller's buffer is taken over without copying, and the former pixels go back as the
    // return value.
    std::swap(pixels_, pixels);
    GrowScreenToHold();
    return pixels;
}

void TGIFSubImage::GrowScreenToHold() {
    const int left = left_, top = top_, width = width_, height = height_;
    TGIFImage& image = *Image();
    bool grew = false;
    if (image.Width() < left + width) {
        // A screen of width 0 has no size yet and takes the frame's extent silently. A screen 100
        // wide with a frame at 50 and 80 wide grows to 130 and warns.
        if (image.Width() > 0) {
            ReportWarning(msg::WidthTooSmall);
            grew = true;
        }
        image.SetWidth(left + width);
    }
    if (image.Height() < top + height) {
        if (image.Height() > 0) {
            ReportWarning(msg::HeightTooSmall);
            grew = true;
        }
        image.SetHeight(top + height);
    }
    // Sent once, even if both width and height grew.
    if (grew) ReportWarning(msg::ExceedsLogicalScreen);
}

void TGIFSubImage::SetInterlaced(bool interlaced) {
    packed_ = interlaced ? std::uint8_t(packed_ | 0x40) : std::uint8_t(packed_ & ~0x40);
}

std::uint8_t TGIFSubImage::ComputePackedFlags() const {
    if (colorMap_.Count() > 0) {
        int flags = 0x80 | ((FrameBits() - 1) & 7);
        if (colorMap_.Sorted()) flags |= 0x20;
        return std::uint8_t(flags);
    }
    return std::uint8_t(packed_ & 0x58);
}

// Pixels are allocated on first use, so a frame whose size is set can still count as empty.
bool TGIFSubImage::IsEmpty() const { return pixels_.empty() || width_ == 0 || height_ == 0; }

std::span<std::uint8_t> TGIFSubImage::FrameRow(int y) {
    if (y < 0 || y >= height_) throw GIFException(msg::InvalidPixelCoordinates);
    if (std::size_t(width_) * height_ == 0) throw GIFException(msg::ImageIsEmpty);
    // Makes the pixel store on demand, filled with index 0. The returned span points into it and
    // is void once the pixels are replaced or cleared.
    if (pixels_.empty()) pixels_.assign(std::size_t(width_) * height_, 0);
    return {pixels_.data() + std::size_t(y) * width_, width_};
}

std::uint8_t TGIFSubImage::FramePixel(int x, int y) {
    // Fetched first, so that a bad y or an empty frame is reported before x is looked at.
    std::span<std::uint8_t> row = FrameRow(y);
    if (x < 0 || x >= width_) throw GIFException(msg::InvalidPixelCoordinates);
    return row[std::size_t(x)];
}

TGIFColorMap& TGIFSubImage::ActiveTable() {
    if (colorMap_.Count() > 0) return colorMap_;
    TGIFColorMap& global = Image()->GlobalColorMap();
    // With no colours anywhere the frame's own empty table is returned, so callers get a valid
    // reference and must check Count themselves.
    return global.Count() > 0 ? global : colorMap_;
}

const TGIFColorMap& TGIFSubImage::ActiveTable() const { return const_cast<TGIFSubImage*>(this)->ActiveTable(); }

// The 0 returned without a control block is also a real index, so it does not tell whether the
// frame is transparent.
int TGIFSubImage::TransparentIndex() const { return graphicControl_ ? graphicControl_->TransparentIndex() : 0; }

std::optional<gfx::Bitmap> TGIFSubImage::Bitmap() const {
    // The optional bitmap_ holds just a pixel format; the picture is rebuilt from the indices on
    // each call.
    if (!bitmap_ || IsEmpty()) return std::nullopt;
    gfx::Bitmap picture(width_, height_, *bitmap_);
    const std::span<const gfx::Rgb> table = colorMap_.Entries();
    const std::size_t width = width_;
    if (*bitmap_ == gfx::PixelFormat::Bits24) {
        // Padded to 256 entries, so an index beyond the end of the table reads a default colour
        // and not foreign memory.
        std::array<gfx::Rgb, 256> colors{};
        std::copy(table.begin(), table.end(), colors.begin());
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* in = pixels_.data() + std::size_t(y) * width;
            std::uint8_t* out = picture.Row(y).data();
            for (std::size_t x = 0; x < width; ++x, out += 3) {
                const gfx::Rgb c = colors[in[x]];
                out[0] = c.blue;
                out[1] = c.green;
                out[2] = c.red;
            }
        }
        return picture;
    }
    picture.SetColorTable({table.begin(), table.end()});
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* in = pixels_.data() + std::size_t(y) * width;
        std::span<std::uint8_t> out = picture.Row(y);
        switch (*bitmap_) {
            case gfx::PixelFormat::Bits8: std::copy(in, in + width, out.begin()); break;
            case gfx::PixelFormat::Bits4:
                // The row is zeroed first because the nibbles are ORed in: indices 3 and 10 become
                // 0x3A, the reverse of CopyIndices4.
                std::fill(out.begin(), out.end(), 0);
                for (std::size_t x = 0; x < width; ++x)
                    out[x >> 1] |= std::uint8_t((in[x] & 0x0F) << ((x & 1) ? 0 : 4));
                break;
            case gfx::PixelFormat::Bits1:
                std::fill(out.begin(), out.end(), 0);
                // Pixel 0 lands in bit 7 of the first byte, pixel 9 in bit 6 of the second.
                for (std::size_t x = 0; x < width; ++x)
                    out[x >> 3] |= std::uint8_t((in[x] & 1) << (7 - (x & 7)));
                break;
            // Dealt with before the loop; listed to complete the switch.
            case gfx::PixelFormat::Bits24: break;
        }
    }
    return picture;
}

void TGIFSubImage::SetBitmap(const gfx::Bitmap& bitmap) {
    // The bitmap's own pixels are not taken over, only its format, so its size has to match the
    // indices already here.
    if (bitmap.Width() != width_ || bitmap.Height() != height_) throw GIFException(msg::InvalidImageDimensions);
    SetBitmapFormat(bitmap.Format());
}

// Sorted tables and extensions belong to GIF89a, reported as 2; a frame without them makes do with
// GIF87a, reported as 1.
int TGIFSubImage::NeededVersion() const { return colorMap_.Sorted() || !extensions_.Empty() ? 2 : 1; }

void TGIFSubImage::Clear() {
    // Goes first: the graphic control block reaches back into the frame as it is destroyed, so the
    // transparency flag and the pointer are reset after it.
    extensions_.Clear();
    colorMap_.Clear();
    pixels_.clear();
    pixels_.shrink_to_fit();
    width_ = height_ = 0;
    transparent_ = false;
    graphicControl_ = nullptr;
    bitmap_.reset();
}

void TGIFSubImage::Assign(const TGIFSubImage& source) {
    if (&source == this) return;
    Clear();
    // An empty source leaves this frame empty, without the source's extensions or position.
    if (source.IsEmpty()) return;
    AssignAllButPixels(source);
    pixels_ = source.pixels_;
}

void TGIFSubImage::Assign(TGIFSubImage&& source) {
    if (&source == this) return;
    Clear();
    if (source.IsEmpty()) return;
    AssignAllButPixels(source);
    pixels_ = std::move(source.pixels_);
    // Comes last, since the fields, table and extensions were copied from the source and only the
    // pixels moved.
    source.Clear();
}

void TGIFSubImage::AssignAllButPixels(const TGIFSubImage& source) {
    left_ = source.left_;
    top_ = source.top_;
    width_ = source.width_;
    height_ = source.height_;
    packed_ = source.packed_;
    transparent_ = source.transparent_;
    colorMap_.Assign(source.colorMap_);

    // Extensions are made as reading their file form back makes them: the kinds every
    // recording carries are copied as they are, any other list goes through its file form.
    std::vector<std::unique_ptr<TGIFExtension>> copies;
    // The size test ends the loop after the first failure: if item 1 gives no copy, size stays 1
    // and i = 2 stops it.
    for (int i = 0; i < source.extensions_.Count() && copies.size() == std::size_t(i); ++i)
        if (auto copy = CopyAsRead(source.extensions_[i], *this)) copies.push_back(std::move(copy));
    if (copies.size() == std::size_t(source.extensions_.Count())) {
        // Added after the whole list has been copied, so the frame never receives part of it here.
        for (auto& copy : copies) extensions_.Add(std::move(copy));
    } else {
        // The partial copies are dropped before the file form is read, which then supplies the
        // whole list.
        copies.clear();
        std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
        source.extensions_.SaveToStream(buffer);
        extensions_.LoadFromStream(buffer, *this);
    }

    if (source.bitmap_) bitmap_ = source.bitmap_;
}

// Lists

void TGIFExtensionList::LoadFromStream(std::istream& stream, TGIFSubImage& frame) {
    while (stream.peek() != std::istream::traits_type::eof()) Add(ReadExtension(frame, stream));
}

// Image

TGIFImage::TGIFImage(const ReductionSettings& reduction)
    : Reduction(reduction.method),
      PaletteBits(reduction.paletteBits),
      Dithering(reduction.dithering),
      header_(std::make_unique<TGIFHeader>(*this)) {
    ClearImage();
}

TGIFImage::~TGIFImage() { ClearImage(); }

void TGIFImage::ClearImage() {
    frames_.Clear();
    header_->ColorMap().Clear();
    header_->ScreenWidth = 0;
    header_->ScreenHeight = 0;
    // Has to come last, as the flags are computed from the frames and table just cleared.
    header_->PackedFlags = header_->ComputePackedFlags();
}

void TGIFImage::SetWidth(int width) {
    CheckDimension(width);
    // A screen may not shrink below a frame's right edge; the check runs over the whole list
    // before anything changes.
    for (int i = 0; i < frames_.Count(); ++i)
        if (frames_[i].Left() + frames_[i].Width() > width) throw GIFException(msg::WidthTooSmall);
    if (width != header_->ScreenWidth) {
        header_->ScreenWidth = std::uint16_t(width);
        Changed();
    }
}

void TGIFImage::SetHeight(int height) {
    CheckDimension(height);
    for (int i = 0; i < frames_.Count(); ++i)
        if (frames_[i].Top() + frames_[i].Height() > height) throw GIFException(msg::HeightTooSmall);
    if (height != header_->ScreenHeight) {
        header_->ScreenHeight = std::uint16_t(height);
        Changed();
    }
}

int TGIFImage::AddFrame(std::unique_ptr<TGIFSubImage> frame) {
    // A frame keeps the image it was made for and sends its warnings and screen growth there, so
    // it cannot be adopted by another.
    if (!frame || frame->Image() != this) throw GIFException(msg::ObjectNotSupported);
    const int index = frames_.Add(std::move(frame));
    Changed();
    return index;
}

int TGIFImage::AddFrame(gfx::Bitmap& bitmap) {
    auto frame = std::make_unique<TGIFSubImage>(*this);
    // Filled before it joins the list, so a failed import adds no frame.
    ImportBitmap(*frame, bitmap);
    return AddFrame(std::move(frame));
}

int TGIFImage::ImageBits() const {
    int bits = header_->ColorMap().Bits();
    for (int i = 0; i < frames_.Count(); ++i) bits = std::max(bits, frames_[i].FrameBits());
    // The widest need wins: a 16-colour global table beside a frame of 7 bits gives 7.
    return bits;
}

int TGIFImage::NeededVersion() const {
    // Stays 0 for an image without frames; the loop ends early at 2, the highest value a frame can
    // ask for.
    int version = 0;
    for (int i = 0; i < frames_.Count() && version < 2; ++i) version = std::max(version, frames_[i].NeededVersion());
    return version;
}

void TGIFImage::Assign(const Graphic* source) {
    // Checked first, since clearing would otherwise destroy the source itself.
    if (source == this) return;
    if (source == nullptr) {
        ClearImage();
        return;
    }
    if (auto gif = dynamic_cast<const TGIFImage*>(source)) {
        GifCopy(*gif);
        return;
    }
    // The type is settled before anything is cleared, so an unsupported source leaves the image as
    // it was.
    throw GIFException(msg::ObjectNotSupported);
}

void TGIFImage::Assign(gfx::Bitmap& bitmap) {
    // The old content goes before the import, so a failed import leaves the image cleared.
    ClearImage();
    AddFrame(bitmap);
}

// One body for copying and moving: a const Source has its frames copied, a non-const one has them
// moved and is left with emptied frames.
template <class Source>
void TGIFImage::CopyFrames(Source& source) {
    if (&source == this) return;
    ClearImage();
    // The source's handlers are borrowed for the length of the copy and taken off again on success
    // and on failure.
    OnProgress = source.OnProgress;
    WarningHandler = source.WarningHandler;
    try {
        const int count = source.frames_.Count();
        ScopedProgress progress(*this, msg::Copying, count);
        // Copied before the frames, because assigning a frame sets its bounds directly and does
        // not enlarge the screen.
        header_->Assign(*source.header_);
        Reduction = source.Reduction;
        Dithering = source.Dithering;
        for (int i = 0; i < count; ++i) {
            auto frame = std::make_unique<TGIFSubImage>(*this);
            if constexpr (std::is_const_v<Source>)
                frame->Assign(source.frames_[i]);
            else
                frame->Assign(std::move(source.frames_[i]));
            AddFrame(std::move(frame));
            progress.Step();
        }
        progress.Complete();
    } catch (...) {
        // The frames copied so far stay in the image when the error is passed on.
        OnProgress = nullptr;
        WarningHandler = nullptr;
        throw;
    }
    OnProgress = nullptr;
    WarningHandler = nullptr;
}

void TGIFImage::GifCopy(const TGIFImage& source) { CopyFrames(source); }

// A named rvalue reference is an lvalue, so Source becomes the non-const TGIFImage, which selects
// the move.
void TGIFImage::GifCopy(TGIFImage&& source) { CopyFrames(source); }

std::unique_ptr<Graphic> TGIFImage::Clone() const {
    auto copy = std::make_unique<TGIFImage>();
    copy->GifCopy(*this);
    return copy;
}

void TGIFImage::Warning(const void* sender, int severity, const std::string& message) const {
    // Without a handler the warning is dropped.
    if (WarningHandler) WarningHandler(sender, severity, message);
}

}  // namespace gif
