#include "gif/FrameImport.h"

#include "gif/GIFImage.h"

namespace gif {

void ImportBitmap(TGIFSubImage& frame, gfx::Bitmap& source) {
    frame.Clear();
    if (source.Empty()) return;
    frame.SetWidth(source.Width());
    frame.SetHeight(source.Height());

    const int width = source.Width();
    if (gfx::IsIndexed(source.Format())) {
        frame.SetBitmap(source);
        frame.ColorMap().FromDibColors(source.ColorTable());
        for (int y = 0; y < source.Height(); ++y) {
            std::span<std::uint8_t> row = frame.FrameRow(y);
            for (int x = 0; x < width; ++x) row[std::size_t(x)] = source.PixelIndex(x, y);
        }
        return;
    }

    // 24-bit pixels keep their exact colours, at most 256 of them.
    TGIFColorMap& table = frame.ColorMap();
    for (int y = 0; y < source.Height(); ++y) {
        std::span<std::uint8_t> row = frame.FrameRow(y);
        for (int x = 0; x < width; ++x) row[std::size_t(x)] = std::uint8_t(table.AppendUniqueColor(source.PixelColor(x, y)));
    }
}

}  // namespace gif
