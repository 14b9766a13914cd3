#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Color.h"

// Reads GIF files with giflib, an independent decoder, for checking what we write.
namespace gif::test {

struct DecodedExtension {
    int label = 0;
    std::vector<std::vector<std::uint8_t>> blocks;  // every data sub-block in order
};

struct DecodedFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<gfx::Rgb> localColors;  // as stored in the file, padding included
    std::vector<std::uint8_t> pixels;   // rows from the top, de-interlaced
    std::vector<DecodedExtension> extensions;
};

struct DecodedGif {
    std::string version;
    int width = 0, height = 0;
    int colorResolution = 0;
    std::vector<gfx::Rgb> globalColors;
    bool globalSorted = false;
    std::vector<DecodedFrame> frames;
    std::vector<DecodedExtension> trailingExtensions;
};

// Throws std::runtime_error with giflib's message when the file does not decode.
DecodedGif DecodeWithGiflib(const std::string& bytes);

}  // namespace gif::test
