/*
 * Decodes a GIF held in memory with giflib and copies the result into plain structures.
 * DecodeWithGiflib feeds the bytes through a read callback, lets giflib load the whole file, then
 * copies screen, frames, colour tables and extensions. The copies own their data, so they stay
 * valid after the giflib handle is closed on return.
 */
#include "testsupport/GiflibDecoder.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace gif::test {
namespace {

// Keeps a reference, so the string must outlive the decoding; position counts the bytes already
// handed out.
struct Source {
    const std::string& bytes;
    std::size_t position = 0;
};

int ReadFromSource(GifFileType* file, GifByteType* buffer, int count) {
    auto* source = static_cast<Source*>(file->UserData);
    // Near the end giflib gets what is left: with 5 bytes remaining and 8 asked for, 5 are copied
    // and 5 returned, which it sees as a short read.
    const std::size_t n = std::min<std::size_t>(std::size_t(count), source->bytes.size() - source->position);
    std::memcpy(buffer, source->bytes.data() + source->position, n);
    source->position += n;
    return int(n);
}

struct CloseGif {
    void operator()(GifFileType* file) const {
        int error = 0;
        DGifCloseFile(file, &error);
    }
};

std::vector<gfx::Rgb> ColorsOf(const ColorMapObject* map) {
    std::vector<gfx::Rgb> colors;
    // An absent table becomes an empty list.
    if (!map) return colors;
    for (int i = 0; i < map->ColorCount; ++i)
        colors.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return colors;
}

std::vector<DecodedExtension> ExtensionsOf(int count, const ExtensionBlock* blocks) {
    std::vector<DecodedExtension> extensions;
    for (int i = 0; i < count; ++i) {
        const ExtensionBlock& block = blocks[i];
        // giflib stores later sub-blocks as separate entries with a continuation code. They join
        // the extension before them, so codes 0xFF, continuation, 0xF9 give two extensions, the
        // first with two blocks.
        if (block.Function != CONTINUE_EXT_FUNC_CODE || extensions.empty())
            extensions.push_back({block.Function, {}});
        extensions.back().blocks.emplace_back(block.Bytes, block.Bytes + block.ByteCount);
    }
    return extensions;
}

}  // namespace

DecodedGif DecodeWithGiflib(const std::string& bytes) {
    Source source{bytes};
    int error = 0;
    // The handle keeps a pointer to source, which is declared first and therefore destroyed after
    // the handle is closed.
    std::unique_ptr<GifFileType, CloseGif> file(DGifOpen(&source, ReadFromSource, &error));
    if (!file) throw std::runtime_error(std::string("giflib open: ") + GifErrorString(error));
    if (DGifSlurp(file.get()) != GIF_OK) throw std::runtime_error(std::string("giflib: ") + GifErrorString(file->Error));

    DecodedGif gif;
    // The signature and version are taken straight from the file's first six bytes, such as
    // GIF89a.
    gif.version = bytes.substr(0, 6);
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    gif.colorResolution = file->SColorResolution;
    gif.globalColors = ColorsOf(file->SColorMap);
    gif.globalSorted = file->SColorMap && file->SColorMap->SortFlag;
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        DecodedFrame frame;
        frame.left = image.ImageDesc.Left;
        frame.top = image.ImageDesc.Top;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        frame.interlaced = image.ImageDesc.Interlace;
        frame.localColors = ColorsOf(image.ImageDesc.ColorMap);
        frame.pixels.assign(image.RasterBits, image.RasterBits + std::size_t(frame.width) * frame.height);
        frame.extensions = ExtensionsOf(image.ExtensionBlockCount, image.ExtensionBlocks);
        gif.frames.push_back(std::move(frame));
    }
    // Extensions after the last image belong to no frame and are kept with the file.
    gif.trailingExtensions = ExtensionsOf(file->ExtensionBlockCount, file->ExtensionBlocks);
    return gif;
}

}  // namespace gif::test
