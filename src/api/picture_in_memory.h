// The PNG of the picture records that the engine made for --format=png, encoded in memory as
// `kitvu render` encodes them into its output.
#pragma once

#include <string>

#include "batch/picture_png.h"

namespace kitvu {

struct PictureInMemory {
    std::string png;    // the file's bytes, when made
    std::string error;  // else why not, for "the PNG picture cannot be made: ..."
};

PictureInMemory encodePicture(const std::string& records, const PicturePngOptions& options);

}  // namespace kitvu
