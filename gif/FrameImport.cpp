#include "gif/FrameImport.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gif/DIB.h"
#include "gif/GIFImage.h"
#include "gif/Reduction.h"

namespace gif {
namespace {

void CopyIndices8(TDIBReader& reader, TGIFSubImage& frame) {
    const std::size_t width = std::size_t(frame.Width());
    for (int y = 0; y < frame.Height(); ++y) std::memcpy(frame.FrameRow(y).data(), reader.ScanLine(y), width);
}

void CopyIndices4(TDIBReader& reader, TGIFSubImage& frame) {
    for (int y = 0; y < frame.Height(); ++y) {
        const std::uint8_t* in = reader.ScanLine(y);
        std::uint8_t* out = frame.FrameRow(y).data();
        for (int x = 0; x < frame.Width(); ++x)
            out[x] = (x & 1) ? (in[x >> 1] & 0x0F) : std::uint8_t(in[x >> 1] >> 4);
    }
}

void CopyIndices1(TDIBReader& reader, TGIFSubImage& frame) {
    for (int y = 0; y < frame.Height(); ++y) {
        const std::uint8_t* in = reader.ScanLine(y);
        std::uint8_t* out = frame.FrameRow(y).data();
        for (int x = 0; x < frame.Width(); ++x) out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

// Exact colours in order of first appearance. Recently seen colours are kept at hand
// so that most pixels need no search of the table; every colour is in the table once,
// so the remembered index is the one the search would find.
void CopyColors24(TDIBReader& reader, TGIFSubImage& frame) {
    struct Seen {
        gfx::Color color = 0xFFFFFFFF;  // no 24-bit colour
        std::uint8_t index = 0;
    };
    std::array<Seen, 64> recent{};
    TGIFColorMap& table = frame.ColorMap();
    for (int y = 0; y < frame.Height(); ++y) {
        const std::uint8_t* in = reader.ScanLine(y);
        std::uint8_t* out = frame.FrameRow(y).data();
        for (int x = 0; x < frame.Width(); ++x, in += 3) {
            const gfx::Color color = gfx::MakeColor(in[2], in[1], in[0]);
            Seen& seen = recent[(color * 2654435761u) >> 26];
            if (seen.color != color) seen = {color, std::uint8_t(table.AppendUniqueColor(color))};
            out[x] = seen.index;
        }
    }
}

}  // namespace

void ImportBitmap(TGIFSubImage& frame, gfx::Bitmap& source) {
    frame.Clear();
    if (source.Empty()) return;
    frame.SetWidth(source.Width());
    frame.SetHeight(source.Height());

    TGIFImage& image = *frame.Image();
    gfx::Bitmap bitmap = gfx::IsIndexed(source.Format())
                             ? source
                             : ConvertToIndexed(source, image.Reduction, image.Dithering, image.PaletteBits);

    TDIBReader reader(bitmap, bitmap.Format());
    switch (bitmap.Format()) {
        case gfx::PixelFormat::Bits8:
            frame.ColorMap().FromDibColors(bitmap.ColorTable());
            CopyIndices8(reader, frame);
            break;
        case gfx::PixelFormat::Bits4:
            frame.ColorMap().FromDibColors(bitmap.ColorTable());
            CopyIndices4(reader, frame);
            break;
        case gfx::PixelFormat::Bits1:
            frame.ColorMap().FromDibColors(bitmap.ColorTable());
            CopyIndices1(reader, frame);
            break;
        case gfx::PixelFormat::Bits24: CopyColors24(reader, frame); break;
    }
    frame.SetBitmap(std::move(bitmap));
}

std::uint16_t DelayHundredths(int intervalMs) {
    const int ms = std::clamp(intervalMs, 0, 655350);
    int hundredths = ms / 10;
    const int rest = ms % 10;
    if (rest > 5 || (rest == 5 && hundredths % 2 == 1)) ++hundredths;
    return std::uint16_t(hundredths);
}

int AddCapturedFrame(TGIFImage& image, gfx::Bitmap& bitmap, bool transparent, int gifIntervalMs) {
    const int index = image.AddFrame(bitmap);
    TGIFSubImage& frame = image.Images()[index];
    if (index == 0) frame.AddExtension<TGIFAppExtNSLoop>().LoopCount = 0;
    auto& control = frame.AddExtension<TGIFGraphicControlExtension>();
    control.SetDelay(DelayHundredths(gifIntervalMs));
    if (transparent) {
        control.SetTransparent(true);
        control.SetTransparentIndex(BottomLeftIndex(frame));
    }
    return index;
}

int BottomLeftIndex(TGIFSubImage& frame) { return frame.FramePixel(0, frame.Height() - 1); }

}  // namespace gif
