/*
 * Reads through libpng's simplified interface: the header first, then the whole picture converted
 * to the format asked for. Either reader gives nullopt when the file cannot be opened or decoded.
 */
#include "support/png_read.h"

#include <png.h>

namespace kitvu {

std::optional<Bitmap> readBitmapPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_GRAY;
    // The buffer size depends on the format, so the format must be set first; grey takes one byte
    // a pixel.
    std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Bitmap bitmap;
    bitmap.width = static_cast<int>(image.width);
    bitmap.height = static_cast<int>(image.height);
    bitmap.pixels.resize(grey.size());
    for (std::size_t i = 0; i < grey.size(); ++i) {
        // Grey 127 becomes 0 and 128 becomes 1.
        bitmap.pixels[i] = grey[i] >= 128 ? 1 : 0;
    }
    return bitmap;
}

std::optional<Bitmap> readRgbPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    Bitmap bitmap;
    bitmap.width = static_cast<int>(image.width);
    bitmap.height = static_cast<int>(image.height);
    // Three bytes a pixel here: a 2 x 2 picture gives 12 bytes, not 4.
    bitmap.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bitmap.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return bitmap;
}

}  // namespace kitvu
