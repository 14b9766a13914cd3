#include "gfx/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace gfx {
namespace {

// libjpeg reports fatal errors through error_exit; we jump back out of the C code
// and throw from C++ frames only.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // warnings are not fatal; keep stderr quiet

// Keeps a corrupt header from asking for an absurd buffer.
constexpr unsigned long kMaxPixels = 1ul << 26;

// Fills `out`; returns false with errors.message set on failure. No C++ object
// with a destructor lives in this frame, so longjmp out of libjpeg is safe.
bool Decode(std::span<const std::uint8_t> data, Bitmap& out, ErrorManager& errors) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || std::uint64_t(info.output_width) * info.output_height > kMaxPixels) {
        std::strcpy(errors.message, "Unsupported JPEG image");
        jpeg_destroy_decompress(&info);
        return false;
    }
    out = Bitmap(int(info.output_width), int(info.output_height), PixelFormat::Bits24);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.Row(int(info.output_scanline)).data();
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

Bitmap DecodeJpeg(std::span<const std::uint8_t> data) {
    if (data.empty()) throw ImageError("JPEG data is empty");
    ErrorManager errors{};
    Bitmap result;
    if (!Decode(data, result, errors)) throw ImageError(std::string("Invalid JPEG data: ") + errors.message);
    return result;
}

}  // namespace gfx
