/*
 * Turns a picture into palette indices in three stages: a palette is chosen for the method, a
 * lookup finds the nearest entry in it, and a ditherer drives the lookup row by row. MakeReducer
 * builds the three in that order, since each needs the one before, and stops at the first that
 * cannot be made. ReduceRows and ConvertToIndexed share this chain and differ only in where the
 * indices go: into rows supplied by the caller, or into a new bitmap.
 */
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
        // The bit count becomes a number of colours: 6 gives 64, anything above 8 gives 256, and
        // zero or less gives 1. Clamping also keeps the shift in range.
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

// The three special lookups take no palette, so the indices they give must match the entry order
// of the palette BuildReductionPalette returns for the same method. Change one only together with
// the other.
std::unique_ptr<TColorLookup> MakeLookup(ReductionMethod method, const gfx::Palette& palette) {
    switch (method) {
        case ReductionMethod::BlackWhite: return std::make_unique<TMonochromeLookup>();
        case ReductionMethod::GrayShades: return std::make_unique<TGrayScaleLookup>();
        case ReductionMethod::WebColors: return std::make_unique<TNetscapeColorLookup>();
        default: return std::make_unique<TFastColorLookup>(palette);
    }
}

namespace {

// What a reduction maps through; the ditherer refers to the lookup.
struct Reducer {
    gfx::Palette palette;
    // Declared before the ditherer so that it is destroyed after it.
    std::unique_ptr<TColorLookup> lookup;
    std::unique_ptr<TDitherEngine> ditherer;
};

std::optional<Reducer> MakeReducer(TDIBReader& reader, ReductionMethod method, DitherKind dithering, int paletteBits,
                                   const gfx::Palette* fixedPalette) {
    // An octree palette reads the picture through the reader here, before the caller reads the
    // same rows again to dither them.
    std::optional<gfx::Palette> palette = BuildReductionPalette(method, reader, paletteBits, fixedPalette);
    if (!palette) return std::nullopt;
    std::unique_ptr<TColorLookup> lookup = MakeLookup(method, *palette);
    if (lookup->ColorCount() == 0) return std::nullopt;
    std::unique_ptr<TDitherEngine> ditherer = MakeDitherer(dithering, reader.Width(), *lookup);
    if (!ditherer) return std::nullopt;
    // Moving the unique_ptr leaves the lookup object at its address, so the ditherer's reference
    // to it still holds.
    return Reducer{std::move(*palette), std::move(lookup), std::move(ditherer)};
}

}  // namespace

std::optional<std::vector<gfx::Rgb>> ReduceRows(gfx::Bitmap& source, ReductionMethod method, DitherKind dithering,
                                                int paletteBits, const std::function<std::uint8_t*(int)>& rowOf,
                                                const gfx::Palette* fixedPalette) {
    // Leaves before the reader is made, so the source keeps its format.
    if (method == ReductionMethod::NoReduction) return std::nullopt;
    TDIBReader reader(source, gfx::PixelFormat::Bits24);
    std::optional<Reducer> reducer = MakeReducer(reader, method, dithering, paletteBits, fixedPalette);
    if (!reducer) return std::nullopt;
    for (int row = 0; row < reader.Height(); ++row) reducer->ditherer->DitherRow(reader.ScanLine(row), rowOf(row));
    // A palette holds at most 256 colours.
    std::vector<gfx::Rgb> table(gfx::Palette::kMaxEntries);
    // A palette of 16 colours fills entries 0 to 15; the rest keep their initial value.
    std::ranges::copy(reducer->palette.Entries(), table.begin());
    return table;
}

gfx::Bitmap ConvertToIndexed(gfx::Bitmap& source, ReductionMethod method, DitherKind dithering, int paletteBits,
                             const gfx::Palette* fixedPalette) {
    gfx::Bitmap result;
    if (method == ReductionMethod::NoReduction) {
        // The copy is what gets converted, not the source.
        result = source;
        result.SetFormat(gfx::PixelFormat::Bits24);
        return result;
    }
    TDIBReader reader(source, gfx::PixelFormat::Bits24);
    std::optional<Reducer> reducer = MakeReducer(reader, method, dithering, paletteBits, fixedPalette);
    // The result is still the default, empty bitmap here.
    if (!reducer) return result;

    TDIBWriter writer(result, gfx::PixelFormat::Bits8, reader.Width(), reader.Height(), &reducer->palette);
    for (int row = 0; row < reader.Height(); ++row)
        reducer->ditherer->DitherRow(reader.ScanLine(row), writer.ScanLine(row));
    writer.Finish();
    return result;
}

}  // namespace gif
