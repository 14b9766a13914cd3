#include "gif/DIB.h"

#include <algorithm>

#include "gif/GIFException.h"

namespace gif {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

}  // namespace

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
    if (palette) palette_.assign(palette->Entries().begin(), palette->Entries().end());
}

void TDIBWriter::MakeBlocks() {
    const bool indexed = PixelFormat() == gfx::PixelFormat::Bits8;
    header_.clear();
    Put32(header_, kInfoHeaderSize);
    Put32(header_, std::uint32_t(Width()));
    Put32(header_, std::uint32_t(Height()));  // positive: rows are stored bottom-up
    Put16(header_, 1);
    Put16(header_, std::uint16_t(gfx::BitsPerPixel(PixelFormat())));
    Put32(header_, 0);  // no compression
    Put32(header_, 0);  // image size
    Put32(header_, 0);
    Put32(header_, 0);
    Put32(header_, indexed ? 256 : 0);
    Put32(header_, indexed ? std::uint32_t(palette_.size()) : 0);
    if (indexed) {
        for (std::size_t i = 0; i < 256; ++i) {
            const gfx::Rgb c = i < palette_.size() ? palette_[i] : gfx::Rgb{};
            header_.insert(header_.end(), {c.blue, c.green, c.red, 0});
        }
    }
    pixels_.emplace(Width(), Height(), PixelFormat());
}

std::uint8_t* TDIBWriter::ScanLine(int row) {
    CheckRow(row);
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
    file.push_back('B');
    file.push_back('M');
    Put32(file, std::uint32_t(offset + bits.size()));
    Put32(file, 0);
    Put32(file, std::uint32_t(offset));
    file.insert(file.end(), header_.begin(), header_.end());
    file.insert(file.end(), bits.begin(), bits.end());
    return file;
}

void TDIBWriter::Finish() {
    if (finished_) return;
    if (!pixels_) MakeBlocks();
    // The pixel block already has the bitmap's layout, so the picture moves across
    // without another copy of its rows.
    if (PixelFormat() == gfx::PixelFormat::Bits8) {
        std::vector<gfx::Rgb> table(256);
        std::copy(palette_.begin(), palette_.end(), table.begin());
        pixels_->SetColorTable(std::move(table));
    }
    target_ = std::move(*pixels_);
    pixels_.reset();
    header_.clear();
    header_.shrink_to_fit();
    finished_ = true;
}

}  // namespace gif
