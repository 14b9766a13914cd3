#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/Bitmap.h"
#include "gfx/Bmp.h"
#include "gfx/Palette.h"

// Row access to the pixels of a conversion: a reader over an existing bitmap and a
// writer that builds a new one in the in-memory BMP layout.
namespace gif {

class TDIB {
public:
    virtual ~TDIB() = default;
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;

    gfx::PixelFormat PixelFormat() const { return format_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The pixels of row `row`, row 0 at the top.
    virtual std::uint8_t* ScanLine(int row) = 0;

protected:
    TDIB(gfx::PixelFormat format, int width, int height) : format_(format), width_(width), height_(height) {}
    void CheckRow(int row) const;

private:
    gfx::PixelFormat format_;
    int width_;
    int height_;
};

// Hands out the rows of a bitmap after converting it in place to the requested format.
class TDIBReader final : public TDIB {
public:
    TDIBReader(gfx::Bitmap& bitmap, gfx::PixelFormat format);
    std::uint8_t* ScanLine(int row) override;
    const gfx::Bitmap& Bitmap() const { return bitmap_; }

private:
    gfx::Bitmap& bitmap_;
};

// Builds an 8 or 24-bit picture for a target bitmap: a 40-byte header, for 8 bits a
// 256-entry colour table (the palette, then black), and rows bottom-up padded to 4
// bytes. The blocks are made on the first row request; Finish hands the picture to
// the target and frees the blocks.
class TDIBWriter final : public TDIB {
public:
    static constexpr std::size_t kInfoHeaderSize = gfx::kBmpInfoHeaderSize;
    static constexpr std::size_t kFileHeaderSize = gfx::kBmpFileHeaderSize;

    TDIBWriter(gfx::Bitmap& target, gfx::PixelFormat format, int width, int height, const gfx::Palette* palette);

    std::uint8_t* ScanLine(int row) override;

    // The header block (info header and colour table), once the blocks exist.
    const std::vector<std::uint8_t>& Header() const { return header_; }
    // The whole picture as a BMP file in memory.
    std::vector<std::uint8_t> MemoryFile() const;
    // Installs the picture into the target bitmap; afterwards no rows are handed out.
    void Finish();

private:
    void MakeBlocks();

    gfx::Bitmap& target_;
    std::vector<gfx::Rgb> palette_;
    std::vector<std::uint8_t> header_;
    std::optional<gfx::Bitmap> pixels_;  // bottom-up padded rows, the pixel block
    bool finished_ = false;
};

}  // namespace gif
