#include "gif/Reduction.h"

#include <algorithm>

#include "gif/DIB.h"
#include "gif/Dither.h"
#include "gif/Palettes.h"

namespace gif {

std::optional<gfx::Palette> BuildReductionPalette(ReductionMethod method, TDIBReader& reader, int paletteBits,
                                                  const gfx::Palette* fixedPalette) {
    switch (method) {
        case ReductionMethod::NoReduction: return std::nullopt;
        case ReductionMethod::SystemColors: return SystemColorsPalette();
        case ReductionMethod::SystemHalftone: return HalftonePalette();
        case ReductionMethod::SystemGrays: return BuildSystemGraysPalette();
        case ReductionMethod::BlackWhite: return BuildBlackWhitePalette();
        case ReductionMethod::GrayShades: return BuildGrayPalette();
        case ReductionMethod::WebColors: return BuildWebPalette();
        case ReductionMethod::OctreeColors:
            // A GIF table holds at most 256 colours, so 8 bits is the most that makes sense.
            return BuildOctreePalette(reader, 1 << std::clamp(paletteBits, 0, 8), 8, false);
        case ReductionMethod::OctreeSystemColors: return BuildOctreePalette(reader, 256, 8, true);
        case ReductionMethod::FixedPalette:
            if (fixedPalette) return *fixedPalette;
            return std::nullopt;
    }
    return std::nullopt;
}

std::unique_ptr<TColorLookup> MakeLookup(ReductionMethod method, const gfx::Palette& palette) {
    switch (method) {
        case ReductionMethod::BlackWhite: return std::make_unique<TMonochromeLookup>();
        case ReductionMethod::GrayShades: return std::make_unique<TGrayScaleLookup>();
        case ReductionMethod::WebColors: return std::make_unique<TNetscapeColorLookup>();
        default: return std::make_unique<TFastColorLookup>(palette);
    }
}

gfx::Bitmap ConvertToIndexed(gfx::Bitmap& source, ReductionMethod method, DitherKind dithering, int paletteBits,
                             const gfx::Palette* fixedPalette) {
    gfx::Bitmap result;
    if (method == ReductionMethod::NoReduction) {
        result = source;
        result.SetFormat(gfx::PixelFormat::Bits24);
        return result;
    }
    TDIBReader reader(source, gfx::PixelFormat::Bits24);
    const std::optional<gfx::Palette> palette = BuildReductionPalette(method, reader, paletteBits, fixedPalette);
    if (!palette) return result;
    const std::unique_ptr<TColorLookup> lookup = MakeLookup(method, *palette);
    if (lookup->ColorCount() == 0) return result;
    const std::unique_ptr<TDitherEngine> ditherer = MakeDitherer(dithering, reader.Width(), *lookup);
    if (!ditherer) return result;

    TDIBWriter writer(result, gfx::PixelFormat::Bits8, reader.Width(), reader.Height(), &*palette);
    for (int row = 0; row < reader.Height(); ++row) ditherer->DitherRow(reader.ScanLine(row), writer.ScanLine(row));
    writer.Finish();
    return result;
}

}  // namespace gif
