// Placement.h - where a picture stands in the area, and how its file is read.
//   PlacePicture     : "Original" placement or stretching over the area
//   PictureFormatOf  : JPEG or BMP by the file name's extension
#pragma once

#include <string_view>

#include "preview/Geometry.h"

namespace preview {

// The rectangle (in area coordinates) into which a picture of the given size
// is stretched. original: a picture smaller than the screen keeps its share of
// the screen, centred (so at its own size when the area is the screen); in a
// dimension where it is as large as the screen or larger it fills the area.
// Otherwise the picture fills the whole area.
Rect PlacePicture(Size picture, Size screen, Size area, bool original);

enum class PictureFormat { Jpeg, Bitmap };

// ".JPG" and ".JPEG" in any case are JPEG; every other file is read as a BMP.
PictureFormat PictureFormatOf(std::string_view path);

}  // namespace preview
