#pragma once
// Helpers for checking written GIF files against what was grabbed.
#include <filesystem>
#include <string>
#include <vector>

#include "core/LcdGeometry.h"
#include "gfx/Bitmap.h"
#include "gif/GIFTypes.h"
#include "testsupport/GiflibDecoder.h"
#include "testsupport/PlainCompositor.h"

namespace wintest {

std::string ReadWholeFile(const std::filesystem::path& path);

// The file decoded by giflib and composed frame by frame over a black backdrop.
std::vector<gif::test::Shown> ComposeGifFile(const std::filesystem::path& path);

// The colours a picture gets from a one-frame import with this reduction.
std::vector<gfx::Rgb> ReducedPixels(gfx::Bitmap picture, gif::ReductionMethod reduction, gif::DitherKind dithering,
                                    int paletteBits);

// The LCD framed as a grab frames it.
gfx::Bitmap Framed(const gfx::Bitmap& lcd, const core::LcdGeometryEntry& entry, int borderMode, gfx::Color inner,
                   gfx::Color outer);

}  // namespace wintest
