/*
 * Turns bitmaps into indexed GIF frames and assembles recordings from them. ImportBitmap clears
 * and sizes the frame, then either lets ReduceRows write indices directly into its rows or goes
 * through ImportConverted, which picks a row copier by pixel format. Afterwards the colour table
 * may be shared with that of the last frame in the list. AddCapturedFrame wraps this for a grabbed
 * picture and adds the extensions; CompactRecording is meant for the end, when the frames are in
 * place.
 */
#include "gif/FrameImport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "gif/DIB.h"
#include "gif/GIFImage.h"
#include "gif/Progress.h"
#include "gif/Reduction.h"

namespace gif {
namespace {

// "Converting..." to the image's progress event, every 32 rows, in whole percent of the rows.
class RowProgress {
public:
    RowProgress(const TGIFImage& image, int rows) : progress_(image, msg::Converting, rows), rows_(rows) {}
    void RowsDone(int done) const {
        // The last row is left to Complete, so 64 rows give one report here, 50 percent at row 32,
        // and none at row 64.
        if (done % 32 == 0 && done < rows_) progress_.Running(done * 100 / rows_);
    }
    void Complete() { progress_.Complete(); }

private:
    ScopedProgress progress_;
    int rows_;
};

void CopyIndices8(TDIBReader& reader, TGIFSubImage& frame, const RowProgress& progress) {
    const std::size_t width = std::size_t(frame.Width());
    for (int y = 0; y < frame.Height(); ++y) {
        // Copies the pixels alone, without the padding a DIB row can end with.
        std::memcpy(frame.FrameRow(y).data(), reader.ScanLine(y), width);
        progress.RowsDone(y + 1);
    }
}

void CopyIndices4(TDIBReader& reader, TGIFSubImage& frame, const RowProgress& progress) {
    for (int y = 0; y < frame.Height(); ++y) {
        const std::uint8_t* in = reader.ScanLine(y);
        std::uint8_t* out = frame.FrameRow(y).data();
        // The high nibble is the left pixel of a pair: byte 0x3A gives index 3, then 10.
        for (int x = 0; x < frame.Width(); ++x)
            out[x] = (x & 1) ? (in[x >> 1] & 0x0F) : std::uint8_t(in[x >> 1] >> 4);
        progress.RowsDone(y + 1);
    }
}

void CopyIndices1(TDIBReader& reader, TGIFSubImage& frame, const RowProgress& progress) {
    for (int y = 0; y < frame.Height(); ++y) {
        const std::uint8_t* in = reader.ScanLine(y);
        std::uint8_t* out = frame.FrameRow(y).data();
        // Bit 7 is the leftmost pixel: byte 0xA0 gives 1, 0, 1 and then five zeros.
        for (int x = 0; x < frame.Width(); ++x) out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
        progress.RowsDone(y + 1);
    }
}

// Exact colours in order of first appearance. Recently seen colours are kept at hand
// so that most pixels need no search of the table; every colour is in the table once,
// so the remembered index is the one the search would find.
void CopyColors24(TDIBReader& reader, TGIFSubImage& frame, const RowProgress& progress) {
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
            // DIB pixels are stored blue, green, red, hence the reversed subscripts.
            const gfx::Color color = gfx::MakeColor(in[2], in[1], in[0]);
            // A multiplicative hash: the top six bits of the 32-bit product pick one of the 64
            // slots.
            Seen& seen = recent[(color * 2654435761u) >> 26];
            // Colours that share a slot push each other out, which costs another table search but
            // never changes the index.
            if (seen.color != color) seen = {color, std::uint8_t(table.AppendUniqueColor(color))};
            out[x] = seen.index;
        }
        progress.RowsDone(y + 1);
    }
}

// An indexed bitmap as it is, anything else as ConvertToIndexed makes it.
void ImportConverted(TGIFSubImage& frame, gfx::Bitmap& source, const RowProgress& progress) {
    const TGIFImage& image = *frame.Image();
    // Reached with a source that is already indexed, or with one for which ReduceRows gave no
    // table.
    gfx::Bitmap bitmap = gfx::IsIndexed(source.Format())
                             ? source
                             : ConvertToIndexed(source, image.Reduction, image.Dithering, image.PaletteBits);
    TDIBReader reader(bitmap, bitmap.Format());
    switch (bitmap.Format()) {
        case gfx::PixelFormat::Bits8:
            frame.ColorMap().FromDibColors(bitmap.ColorTable());
            CopyIndices8(reader, frame, progress);
            break;
        case gfx::PixelFormat::Bits4:
            frame.ColorMap().FromDibColors(bitmap.ColorTable());
            CopyIndices4(reader, frame, progress);
            break;
        case gfx::PixelFormat::Bits1:
            frame.ColorMap().FromDibColors(bitmap.ColorTable());
            CopyIndices1(reader, frame, progress);
            break;
        // No table is loaded here, since CopyColors24 builds it while it reads the pixels.
        case gfx::PixelFormat::Bits24: CopyColors24(reader, frame, progress); break;
    }
    frame.SetBitmap(bitmap);
}

}  // namespace

void ImportBitmap(TGIFSubImage& frame, gfx::Bitmap& source) {
    frame.Clear();
    if (source.Empty()) return;
    // The size has to stand before rows are written, because FrameRow checks the row number
    // against the height and sizes the pixel store from both.
    frame.SetWidth(source.Width());
    frame.SetHeight(source.Height());

    TGIFImage& image = *frame.Image();
    RowProgress progress(image, frame.Height());
    // A reduction writes its indices straight into the frame, which then holds the
    // picture's one copy.
    const std::optional<std::vector<gfx::Rgb>> table =
        gfx::IsIndexed(source.Format())
            ? std::nullopt
            : ReduceRows(source, image.Reduction, image.Dithering, image.PaletteBits, [&](int y) {
                  // A request for row y is taken to mean that the y rows before it are finished;
                  // at row 0 there is nothing to report.
                  if (y > 0) progress.RowsDone(y);
                  return frame.FrameRow(y).data();
              });
    if (table) {
        frame.ColorMap().FromDibColors(*table);
        frame.SetBitmapFormat(gfx::PixelFormat::Bits8);
    } else {
        ImportConverted(frame, source, progress);
    }
    // A recording's frames mostly carry the same table as the frame before.
    const TGIFImageList& frames = image.Images();
    // A frame still being added is not in the list yet, so the last entry is its predecessor. A
    // frame that is itself last is not compared with itself.
    if (!frames.Empty() && &frames[frames.Count() - 1] != &frame)
        frame.ColorMap().ShareIfEqual(frames[frames.Count() - 1].ColorMap());
    progress.Complete();
}

std::uint16_t DelayHundredths(int intervalMs) {
    // Negative intervals become 0, and the upper limit keeps the result at kMaxDelay or below.
    const int ms = std::clamp(intervalMs, 0, TGIFGraphicControlExtension::kMaxDelay * 10);
    int hundredths = ms / 10;
    const int rest = ms % 10;
    // 15 ms gives 1 rest 5, and the odd 1 goes up to 2; 25 ms gives 2 rest 5 and stays at 2.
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

void CompactRecording(TGIFImage& image) {
    // Unified first, so that an index means the same colour in all frames by the time unchanged
    // pixels are looked for.
    image.UnifyColorTables();
    image.CompactFrames(compact::TrimBorders | compact::MaskUnchanged);
}

// An empty frame has height 0, so row -1 is asked for and FrameRow throws InvalidPixelCoordinates.
int BottomLeftIndex(TGIFSubImage& frame) { return frame.FramePixel(0, frame.Height() - 1); }

}  // namespace gif
