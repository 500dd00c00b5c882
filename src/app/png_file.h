// One-bit pictures as PNG files: the screenshot of the surface (colour 0 black, colour 1
// white), and RGB pictures for the tools that make the documentation's images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kitvu {

class DisplaySurface;

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row by row, 0 or 1; for RGB files, one byte per pixel
};

// Writes 0/1 pixels as an 8-bit greyscale PNG (0 black, 1 white). False when it cannot. Each
// writer puts a whole new file in the place of `path` in one step, or leaves it as it was.
bool writeBitmapPng(const std::string& path, const Bitmap& bitmap);
// Writes an RGB PNG from three bytes a pixel (diff images, screenshots of other programs).
bool writeRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb);

Bitmap surfaceBitmap(const DisplaySurface& surface);
bool writeScreenshotPng(const std::string& path, const DisplaySurface& surface);

}  // namespace kitvu
