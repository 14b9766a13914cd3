#pragma once

namespace gif {

// What CompactFrames does: a set of the bits below (the capture uses TrimBorders | MaskUnchanged).
using CompactOptions = unsigned;

namespace compact {
// Crop transparent borders; remove frames that become empty.
inline constexpr CompactOptions TrimBorders = 1;
// Make pixels that equal what the previous frame shows transparent.
inline constexpr CompactOptions MaskUnchanged = 2;
// Drop needless transparency, disposal, comments, texts, foreign and misplaced blocks, empty frames.
inline constexpr CompactOptions StripExtras = 4;
// Sort every colour table by use.
inline constexpr CompactOptions SortTables = 8;
// Colour reduction; only the method is checked.
inline constexpr CompactOptions RequantizeColors = 16;
}  // namespace compact

}  // namespace gif
