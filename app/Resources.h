#pragma once
// Pictures stored in the executable as JPEG resources.
#include "gfx/Bitmap.h"

namespace app {

// Decodes the RCDATA JPEG resource of the running program with this id.
gfx::Bitmap LoadJpegResource(int id);

}  // namespace app
