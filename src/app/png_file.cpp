#include "app/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "display/display_surface.h"

namespace kitvu {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool writePng(const std::string& path, int width, int height, int colourType,
              const std::vector<std::uint8_t>& rows, int bytesPerPixel) {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rows.data() + static_cast<std::size_t>(y) * width * bytesPerPixel);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.get()) == 0;
}

}  // namespace

bool writeBitmapPng(const std::string& path, const Bitmap& bitmap) {
    std::vector<std::uint8_t> grey(bitmap.pixels.size());
    for (std::size_t i = 0; i < grey.size(); ++i) {
        grey[i] = bitmap.pixels[i] ? 255 : 0;
    }
    return writePng(path, bitmap.width, bitmap.height, PNG_COLOR_TYPE_GRAY, grey, 1);
}

bool writeRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb) {
    return writePng(path, width, height, PNG_COLOR_TYPE_RGB, rgb, 3);
}

Bitmap surfaceBitmap(const DisplaySurface& surface) {
    Bitmap bitmap;
    bitmap.width = DisplaySurface::width;
    bitmap.height = DisplaySurface::height;
    bitmap.pixels.assign(surface.pixels().begin(), surface.pixels().end());
    return bitmap;
}

bool writeScreenshotPng(const std::string& path, const DisplaySurface& surface) {
    return writeBitmapPng(path, surfaceBitmap(surface));
}

}  // namespace kitvu
