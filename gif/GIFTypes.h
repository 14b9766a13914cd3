#pragma once
#include <cstdint>

// Settings shared by the GIF model, the colour reduction and the dithering.
namespace gif {

enum class ReductionMethod : std::uint8_t {
    NoReduction = 0,
    SystemColors = 1,
    SystemHalftone = 2,
    SystemGrays = 3,
    BlackWhite = 4,
    GrayShades = 5,
    WebColors = 6,
    OctreeColors = 7,
    OctreeSystemColors = 8,
    FixedPalette = 9,
};

enum class DitherKind : std::uint8_t {
    NearestColor = 0,
    FloydSteinbergDiffusion = 1,
    StuckiDiffusion = 2,
    SierraDiffusion = 3,
    JarvisJudiceNinkeDiffusion = 4,
    StevensonArceDiffusion = 5,
    BurkesDiffusion = 6,
};

enum class PixelCoding : std::uint8_t { LzwCoding = 0, RunLengthCoding = 1 };

// How a picture's colours are brought down to a GIF colour table. The palette bits
// (1 << bits colours) apply to the octree methods only.
struct ReductionSettings {
    ReductionMethod method = ReductionMethod::WebColors;
    DitherKind dithering = DitherKind::NearestColor;
    int paletteBits = 8;
    bool operator==(const ReductionSettings&) const = default;
};

}  // namespace gif
