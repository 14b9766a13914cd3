/*
 * Gives conversions access to pixels row by row: the reader serves rows straight from the caller's
 * bitmap, while the writer collects them in a bitmap of its own. The first row request creates
 * that block, and Finish moves it into the target, which stays untouched until then. MemoryFile
 * therefore works only between the two.
 */
#include "gif/DIB.h"

#include <algorithm>

#include "gfx/Bmp.h"
#include "gif/GIFException.h"

namespace gif {

void TDIB::CheckRow(int row) const {
    if (row < 0 || row >= height_) throw GIFException("Scan line index out of range");
}

TDIBReader::TDIBReader(gfx::Bitmap& bitmap, gfx::PixelFormat format)
    : TDIB(format, bitmap.Width(), bitmap.Height()), bitmap_(bitmap) {
    bitmap_.SetFormat(format);
}

std::uint8_t* TDIBReader::ScanLine(int row) {
    CheckRow(row);
    return bitmap_.Row(row).data();
}

TDIBWriter::TDIBWriter(gfx::Bitmap& target, gfx::PixelFormat format, int width, int height,
                       const gfx::Palette* palette)
    : TDIB(format, width, height), target_(target) {
    if (format != gfx::PixelFormat::Bits8 && format != gfx::PixelFormat::Bits24)
        throw GIFException(msg::UnsupportedPixelFormat);
    if (width <= 0 || height <= 0) throw GIFException(msg::InvalidImageDimensions);
    // Copied, so the caller's palette need not outlive the writer.
    if (palette) palette_.assign(palette->Entries().begin(), palette->Entries().end());
}

void TDIBWriter::MakeBlocks() {
    const bool indexed = PixelFormat() == gfx::PixelFormat::Bits8;
    header_.clear();
    gfx::AppendBmpInfoHeader(header_, {Width(), Height(), gfx::BitsPerPixel(PixelFormat()), 0,
                                       indexed ? 256u : 0u, indexed ? std::uint32_t(palette_.size()) : 0u});
    // Filled to 256 entries whatever the palette's size, so a 2-colour palette is followed by 254
    // black ones and the pixels' offset stays the same.
    if (indexed)
        for (std::size_t i = 0; i < 256; ++i) gfx::AppendBmpColor(header_, i < palette_.size() ? palette_[i] : gfx::Rgb{});
    pixels_.emplace(Width(), Height(), PixelFormat());
}

std::uint8_t* TDIBWriter::ScanLine(int row) {
    CheckRow(row);
    // Finish has emptied pixels_, so without this check a late request would start a block that
    // never reaches the target.
    if (finished_) throw GIFException("Image has no DIB");
    if (!pixels_) MakeBlocks();
    return pixels_->Row(row).data();
}

std::vector<std::uint8_t> TDIBWriter::MemoryFile() const {
    if (!pixels_) throw GIFException("Image has no DIB");
    const auto bits = pixels_->Bits();
    const std::size_t offset = kFileHeaderSize + header_.size();
    std::vector<std::uint8_t> file;
    file.reserve(offset + bits.size());
    gfx::AppendBmpFileHeader(file, offset + bits.size(), offset);
    file.insert(file.end(), header_.begin(), header_.end());
    file.insert(file.end(), bits.begin(), bits.end());
    return file;
}

void TDIBWriter::Finish() {
    if (finished_) return;
    // Even if no row was requested, the target gets a picture of the requested size and format.
    if (!pixels_) MakeBlocks();
    // The pixel block already has the bitmap's layout, so the picture moves across
    // without another copy of its rows.
    if (PixelFormat() == gfx::PixelFormat::Bits8) {
        std::vector<gfx::Rgb> table(256);
        std::copy(palette_.begin(), palette_.end(), table.begin());
        pixels_->SetColorTable(std::move(table));
    }
    target_ = std::move(*pixels_);
    // A moved-from optional still holds a value; the reset is what makes MemoryFile throw from
    // here on.
    pixels_.reset();
    header_.clear();
    header_.shrink_to_fit();
    finished_ = true;
}

}  // namespace gif
