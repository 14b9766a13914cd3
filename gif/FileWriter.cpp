// Writing an image in the GIF87a / GIF89a file layout.
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

#include "gif/ByteIO.h"
#include "gif/CodeSize.h"
#include "gif/Encoders.h"
#include "gif/GIFImage.h"
#include "gif/Progress.h"
#include "gif/TwoRuns.h"

namespace gif {

void TGIFHeader::SaveToStream(std::ostream& stream) const {
    const TGIFImage& image = *Image();
    const int version = image.NeededVersion();
    // NeededVersion is 0 when the image holds no frames, so such an image fails here, before a
    // byte has been written.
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
    // An empty frame still leaves its extensions in the file, but no descriptor, table or pixel
    // data.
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
    // Without a local table the pixels index the global one at the image-wide width, so 5 bits
    // stand for 32 colours; a local table gives its exact count.
    const int colors = local ? colorMap_.Count() : 1 << bits;
    // Taken from the flags just written, so that the row order of the coded pixels matches the
    // descriptor.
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
    // A long recording's frames after the cut are coded on a second thread meanwhile, into
    // memory, and follow the first run's.
    const int count = frames_.Count();
    const int cut = CutInTwoByPixels(frames_, kPixelsWorthASecondThread);
    ScopedProgress progress(*this, msg::Saving, cut);
    header_->SaveToStream(stream);
    // Worked out once for the frames, because ImageBits walks the whole frame list on each call.
    const int bits = ImageBits();
    std::ostringstream second;
    RunInTwo(cut, count, [&](int first, int end) {
        // One coder serves the frames of a run; a coder per run keeps the two threads from sharing
        // its state.
        TShortestLzwCoding lzw;
        std::ostream& out = first == 0 ? stream : second;
        for (int i = first; i < end; ++i) {
            frames_[i].SaveToStream(out, bits, &lzw);
            // The run that starts at frame 0 does the reporting, which is why the progress total
            // is cut and not count.
            if (first == 0) progress.Step();
        }
    });
    // Appended after RunInTwo, so the frames stand in the file in list order although two runs
    // coded them.
    const std::string_view coded = second.view();
    stream.write(coded.data(), std::streamsize(coded.size()));
    TGIFTrailer(nullptr).SaveToStream(stream);
    progress.Complete();
}

}  // namespace gif
