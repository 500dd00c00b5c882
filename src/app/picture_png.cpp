#include "app/picture_png.h"

#include <png.h>

#include <algorithm>
#include <vector>

namespace kitvu {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

void noFlush(png_structp) {}

}  // namespace

namespace {

// libpng reports failures by longjmp: nothing here has a destructor to skip.
bool writeRows(const OneBitPicture& picture, int scale, std::string& out, png_bytep row,
               std::size_t rowBytes) {
    const bool empty = picture.width == 0 || picture.height == 0;
    const int width = empty ? 1 : picture.width * scale;
    const int height = empty ? 1 : picture.height * scale;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // A set bit is white: grey level 1 of one bit.
        std::fill(row, row + rowBytes, 0xFF);
        if (!empty) {
            const std::uint8_t* pixels =
                picture.pixels.data() + static_cast<std::size_t>(y / scale) * picture.width;
            for (int x = 0; x < width; ++x) {
                if (pixels[x / scale] != 0) {
                    row[x / 8] &= static_cast<png_byte>(~(0x80 >> (x % 8)));
                }
            }
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// As writeRows, three bytes a pixel.
bool writeColorRows(const OneBitPicture& picture, int scale, const ColorPlan& plan,
                    std::string& out, png_bytep row) {
    const bool empty = picture.width == 0 || picture.height == 0;
    const int width = empty ? 1 : picture.width * scale;
    const int height = empty ? 1 : picture.height * scale;
    const Rgb paper = plan.background() ? plan.background()->rgb : Rgb{255, 255, 255};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb c = paper;
            if (!empty &&
                picture.pixels[static_cast<std::size_t>(y / scale) * picture.width + x / scale] !=
                    0) {
                c = plan.colorsInk()
                        ? plan.inkAt(x / scale, y / scale, picture.width, picture.height).rgb
                        : Rgb{0, 0, 0};
            }
            row[3 * x] = c.r;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.b;
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encodeColorPicturePng(const OneBitPicture& picture, int scale, const ColorPlan& plan,
                           std::string& out) {
    const std::size_t width = picture.width == 0 || picture.height == 0
                                  ? 1
                                  : static_cast<std::size_t>(picture.width) * scale;
    std::vector<png_byte> row(3 * width);
    return writeColorRows(picture, scale, plan, out, row.data());
}

bool encodePicturePng(const OneBitPicture& picture, int scale, std::string& out) {
    const std::size_t width = picture.width == 0 || picture.height == 0
                                  ? 1
                                  : static_cast<std::size_t>(picture.width) * scale;
    std::vector<png_byte> row((width + 7) / 8);
    return writeRows(picture, scale, out, row.data(), row.size());
}

}  // namespace kitvu
