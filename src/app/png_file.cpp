#include "app/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "display/display_surface.h"

namespace kitvu {

namespace {

bool writePngTo(std::FILE* file, int width, int height, int colourType,
                const std::vector<std::uint8_t>& rows, int bytesPerPixel) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rows.data() + static_cast<std::size_t>(y) * width * bytesPerPixel);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The picture goes to a new file beside `path`, created anew and never through a link, which
// takes the place of `path` in one step once it is whole: a failure leaves any old file as it
// was and no partial one.
bool writePng(const std::string& path, int width, int height, int colourType,
              const std::vector<std::uint8_t>& rows, int bytesPerPixel) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary;
    int fd = -1;
    for (int attempt = 1; attempt <= 100 && fd < 0; ++attempt) {
        temporary = folder + "." + base + ".kitvu" + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    bool written = writePngTo(file, width, height, colourType, rows, bytesPerPixel);
    written = std::fflush(file) == 0 && written && ::fsync(fd) == 0;
    written = std::fclose(file) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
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
