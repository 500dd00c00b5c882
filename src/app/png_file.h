// One-bit pictures as PNG files: the screenshot of the surface (colour 0 black, colour 1
// white), and reading such a file back for golden-image comparisons.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kitvu {

class DisplaySurface;

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row by row, 0 or 1; for RGB files, one byte per pixel
};

// Writes 0/1 pixels as an 8-bit greyscale PNG (0 black, 1 white). False when it cannot.
bool writeBitmapPng(const std::string& path, const Bitmap& bitmap);
// Writes an RGB PNG from three bytes a pixel (for diff images).
bool writeRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb);
// Reads a PNG as 0/1 pixels: a pixel is 1 when its grey level is at least half.
std::optional<Bitmap> readBitmapPng(const std::string& path);

Bitmap surfaceBitmap(const DisplaySurface& surface);
bool writeScreenshotPng(const std::string& path, const DisplaySurface& surface);

}  // namespace kitvu
