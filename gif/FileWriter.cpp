// Writing an image in the GIF87a / GIF89a file layout.
#include <optional>
#include <ostream>

#include "gif/ByteIO.h"
#include "gif/CodeSize.h"
#include "gif/Encoders.h"
#include "gif/GIFImage.h"
#include "gif/Progress.h"

namespace gif {

void TGIFHeader::SaveToStream(std::ostream& stream) const {
    const TGIFImage& image = *Image();
    const int version = image.NeededVersion();
    if (version == 0) throw GIFException(msg::UnsupportedVersion);
    stream.write(version == 1 ? "GIF87a" : "GIF89a", 6);

    const std::uint8_t flags = ComputePackedFlags();
    io::PutWord(stream, ScreenWidth);
    io::PutWord(stream, ScreenHeight);
    io::PutByte(stream, flags);
    io::PutByte(stream, BackgroundIndex);
    io::PutByte(stream, AspectRatio);
    // Exactly the 2^(size field + 1) entries the descriptor declares.
    if (flags & 0x80) colorMap_.WriteTable(stream, image.ImageBits());
}

void TGIFSubImage::SaveToStream(std::ostream& stream) const { SaveToStream(stream, Image()->ImageBits(), nullptr); }

void TGIFSubImage::SaveToStream(std::ostream& stream, int imageBits, TShortestLzwCoding* lzw) const {
    extensions_.SaveToStream(stream);
    if (IsEmpty()) return;

    const std::uint8_t flags = ComputePackedFlags();
    io::PutByte(stream, 0x2C);
    io::PutWord(stream, left_);
    io::PutWord(stream, top_);
    io::PutWord(stream, width_);
    io::PutWord(stream, height_);
    io::PutByte(stream, flags);
    colorMap_.WriteTable(stream, FrameBits());

    const TGIFImage& image = *Image();
    const bool local = colorMap_.Count() > 0;
    const int bits = local ? FrameBits() : imageBits;
    const int colors = local ? colorMap_.Count() : 1 << bits;
    const bool interlaced = (flags & 0x40) != 0;
    const int codeBits = CodeBitsFor(pixels_, bits);
    if (image.PixelCoding == PixelCoding::LzwCoding) {
        std::optional<TShortestLzwCoding> own;
        (lzw ? *lzw : own.emplace()).EncodeFrame(stream, width_, height_, interlaced, codeBits, colors, pixels_.data());
    } else {
        MakeEncoder(image.PixelCoding)->EncodeFrame(stream, width_, height_, interlaced, codeBits, colors, pixels_.data());
    }
}

void TGIFTrailer::SaveToStream(std::ostream& stream) const { io::PutByte(stream, 0x3B); }

void TGIFImage::SaveToStream(std::ostream& stream) const {
    ScopedProgress progress(*this, msg::Saving, frames_.Count());
    header_->SaveToStream(stream);
    const int bits = ImageBits();
    TShortestLzwCoding lzw;
    for (int i = 0; i < frames_.Count(); ++i) {
        frames_[i].SaveToStream(stream, bits, &lzw);
        progress.Step();
    }
    TGIFTrailer(nullptr).SaveToStream(stream);
    progress.Complete();
}

}  // namespace gif
