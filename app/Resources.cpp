/*
 * Finds a JPEG among the program's own RCDATA resources and decodes it straight from memory.
 */
#include "app/Resources.h"

#include <windows.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "gfx/Jpeg.h"

namespace app {

gfx::Bitmap LoadJpegResource(int id) {
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    // A failed find, load or lock leaves a null pointer here, so this one check covers all three
    // steps.
    if (!data) throw std::runtime_error("Missing picture resource " + std::to_string(id));
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return gfx::DecodeJpeg(std::span<const std::uint8_t>(bytes, ::SizeofResource(module, found)));
}

}  // namespace app
