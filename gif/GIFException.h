/*
 * Provides the module's exception type and the texts it is thrown with. The same constants also
 * serve as plain text for warnings and progress reports, where nothing is thrown.
 */
#pragma once
#include <stdexcept>
#include <string>

namespace gif {

// The error of the GIF module; it always carries one of the fixed messages below.
class GIFException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The module's fixed message texts, shared by errors and warnings.
namespace msg {
inline constexpr const char* InvalidColorIndex = "Invalid color index";
// FrameRow throws this for a frame of zero width; a zero height already fails its row check with
// InvalidPixelCoordinates.
inline constexpr const char* ImageIsEmpty = "Image is empty";
inline constexpr const char* InvalidPixelCoordinates = "Invalid pixel coordinates";
// Serves twice: a warning when a frame widens the screen, an error when SetWidth would cut a frame
// off. HeightTooSmall works the same way.
inline constexpr const char* WidthTooSmall = "Image width too small for contained frames";
inline constexpr const char* HeightTooSmall = "Image height too small for contained frames";
inline constexpr const char* ExceedsLogicalScreen = "Image exceeds Logical Screen size";
// Thrown for a frame that belongs to another image and for assigning a graphic that is not a GIF.
inline constexpr const char* ObjectNotSupported = "Object type not supported for operation";
inline constexpr const char* NoColorTable = "No global or local color table defined";
// Also what saving an image without frames reports.
inline constexpr const char* UnsupportedVersion = "Unsupported GIF version";
inline constexpr const char* ColorNotInTable = "Color not in color table";
inline constexpr const char* InvalidReduction = "Invalid reduction method";
inline constexpr const char* PrematureEnd = "Premature end of data";
inline constexpr const char* InvalidData = "Invalid GIF data";
inline constexpr const char* UnknownExtension = "Unknown extension type";
inline constexpr const char* InvalidIntroducer = "Invalid extension introducer";
inline constexpr const char* UnsupportedAppBlockSize = "Unsupported Application Extension block size";
inline constexpr const char* ColorTableOverflow = "Color table overflow";
inline constexpr const char* ColorTableEmpty = "Color table is empty";
inline constexpr const char* UnsupportedPixelFormat = "Unsupported PixelFormat";
inline constexpr const char* InvalidImageDimensions = "Invalid image dimensions";
// Labels for ScopedProgress rather than errors, as are Copying and Converting.
inline constexpr const char* Saving = "Saving...";
inline constexpr const char* Optimizing = "Optimizing...";
inline constexpr const char* Copying = "Copying...";
inline constexpr const char* Converting = "Converting...";
}  // namespace msg

}  // namespace gif
