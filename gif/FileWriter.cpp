// Writing an image in the GIF87a / GIF89a file layout.
#include <ostream>

#include "gif/ByteIO.h"
#include "gif/CodeSize.h"
#include "gif/Encoders.h"
#include "gif/GIFImage.h"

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

void TGIFSubImage::SaveToStream(std::ostream& stream) const {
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
    const int bits = local ? FrameBits() : image.ImageBits();
    const int colors = local ? colorMap_.Count() : 1 << bits;
    MakeEncoder(image.PixelCoding)
        ->EncodeFrame(stream, width_, height_, (flags & 0x40) != 0, CodeBitsFor(pixels_, bits), colors,
                      pixels_.data());
}

void TGIFTrailer::SaveToStream(std::ostream& stream) const { io::PutByte(stream, 0x3B); }

void TGIFImage::SaveToStream(std::ostream& stream) const {
    Progress(ProgressStage::Starting, 0, msg::Saving);
    try {
        header_->SaveToStream(stream);
        const int count = frames_.Count();
        for (int i = 0; i < count; ++i) {
            frames_[i].SaveToStream(stream);
            Progress(ProgressStage::Running, (200 * (i + 1) + count) / (2 * count), msg::Saving);
        }
        TGIFTrailer(nullptr).SaveToStream(stream);
    } catch (...) {
        Progress(ProgressStage::Ending, 0, msg::Saving);
        throw;
    }
    Progress(ProgressStage::Ending, 100, msg::Saving);
}

}  // namespace gif
