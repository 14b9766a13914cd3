#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gfx/Bitmap.h"
#include "gfx/Palette.h"
#include "gif/ColorLookup.h"
#include "gif/GIFTypes.h"

namespace gif {

class TDIBReader;

// The palette a reduction method maps onto, built over the picture for the octree
// methods; none for NoReduction, a value outside the enumeration, or FixedPalette
// without a palette.
std::optional<gfx::Palette> BuildReductionPalette(ReductionMethod method, TDIBReader& reader, int paletteBits,
                                                  const gfx::Palette* fixedPalette);

// The colour lookup of a reduction method over its palette.
std::unique_ptr<TColorLookup> MakeLookup(ReductionMethod method, const gfx::Palette& palette);

// Reduces a picture as ConvertToIndexed does, but each row's indices go straight to
// rowOf(y) (row 0 at the top, one byte per pixel), which is asked for the rows in
// order. Returns the table the indices refer to, as ConvertToIndexed's bitmap has it;
// none, and no row asked for, for NoReduction or where ConvertToIndexed gives an
// empty bitmap.
std::optional<std::vector<gfx::Rgb>> ReduceRows(gfx::Bitmap& source, ReductionMethod method, DitherKind dithering,
                                                int paletteBits, const std::function<std::uint8_t*(int)>& rowOf,
                                                const gfx::Palette* fixedPalette = nullptr);

// Reduces a picture to 8 bits per pixel with the method's palette (the palette's
// colours, then black up to 256 table entries) through the dithering kind; for
// NoReduction a 24-bit copy. The source becomes 24 bits per pixel on the way (except
// for NoReduction). A method or kind outside its enumeration gives an empty bitmap.
gfx::Bitmap ConvertToIndexed(gfx::Bitmap& source, ReductionMethod method, DitherKind dithering, int paletteBits,
                             const gfx::Palette* fixedPalette = nullptr);

}  // namespace gif
