// Reading PNG files back as one-bit pictures, for golden-image comparisons and checks of the
// program's screenshots, and in colour.
#pragma once

#include <optional>
#include <string>

#include "app/png_file.h"

namespace kitvu {

// Reads a PNG as 0/1 pixels: a pixel is 1 when its grey level is at least half.
std::optional<Bitmap> readBitmapPng(const std::string& path);
// Reads a PNG as three bytes a pixel, row by row.
std::optional<Bitmap> readRgbPng(const std::string& path);

}  // namespace kitvu
