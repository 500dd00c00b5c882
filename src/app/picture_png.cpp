/*
 * Turns a one-bit picture into PNG bytes in memory, either as one-bit grey or as 8-bit RGB
 * coloured by a plan. Both encoders take the file's size from pngSize, allocate one row buffer and
 * give writePng a callback that fills that buffer for a given y. writePng runs the libpng calls in
 * order, and appendBytes adds what libpng emits to the caller's string, after anything already
 * there.
 */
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

// Must be given all the same: for a null flush function libpng uses its own, which takes the io
// pointer for a FILE, and here it is a std::string.
void noFlush(png_structp) {}

}  // namespace

namespace {

// The picture's size in the file: an empty picture is one blank pixel.
struct PngSize {
    int width;
    int height;
};

PngSize pngSize(const OneBitPicture& picture, int scale) {
    if (picture.width == 0 || picture.height == 0) {
        return {1, 1};
    }
    return {picture.width * scale, picture.height * scale};
}

// Writes a PNG of `size` into `out`, each row made by fillRow(y, row) into `row`. libpng reports
// failures by longjmp: nothing between the setjmp and the end has a destructor to skip.
template <typename FillRow>
bool writePng(PngSize size, int bitDepth, int colorType, std::string& out, png_bytep row,
              const FillRow& fillRow) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // The info check comes first, so setjmp runs only with both structs made; a later libpng error
    // lands here again and frees both.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size.width),
                 static_cast<png_uint_32>(size.height), bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size.height; ++y) {
        // The same buffer serves every row, so fillRow has to set all of it, or ink of the row
        // before stays.
        fillRow(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encodeColorPicturePng(const OneBitPicture& picture, int scale, const ColorPlan& plan,
                           std::string& out) {
    const PngSize size = pngSize(picture, scale);
    const bool empty = picture.width == 0 || picture.height == 0;
    const Rgb paper = plan.background() ? plan.background()->rgb : Rgb{255, 255, 255};
    std::vector<png_byte> row(3 * static_cast<std::size_t>(size.width));
    return writePng(size, 8, PNG_COLOR_TYPE_RGB, out, row.data(), [&](int y, png_bytep to) {
        for (int x = 0; x < size.width; ++x) {
            Rgb c = paper;
            // Tested before the look-up: an empty picture still has one output pixel, but no
            // source pixel to read.
            if (!empty &&
                picture.pixels[static_cast<std::size_t>(y / scale) * picture.width + x / scale] !=
                    0) {
                c = plan.colorsInk()
                        ? plan.inkAt(x / scale, y / scale, picture.width, picture.height).rgb
                        : Rgb{0, 0, 0};
            }
            to[3 * x] = c.r;
            to[3 * x + 1] = c.g;
            to[3 * x + 2] = c.b;
        }
    });
}

bool encodePicturePng(const OneBitPicture& picture, int scale, std::string& out) {
    const PngSize size = pngSize(picture, scale);
    const bool empty = picture.width == 0 || picture.height == 0;
    // Eight pixels a byte, rounded up: 10 pixels take (10 + 7) / 8 = 2 bytes.
    std::vector<png_byte> row((static_cast<std::size_t>(size.width) + 7) / 8);
    return writePng(size, 1, PNG_COLOR_TYPE_GRAY, out, row.data(), [&](int y, png_bytep to) {
        // A set bit is white: grey level 1 of one bit.
        std::fill(to, to + row.size(), 0xFF);
        if (empty) {
            return;
        }
        const std::uint8_t* pixels =
            picture.pixels.data() + static_cast<std::size_t>(y / scale) * picture.width;
        for (int x = 0; x < size.width; ++x) {
            if (pixels[x / scale] != 0) {
                // The leftmost pixel is the highest bit: x = 10 clears 0x80 >> 2 = 0x20 in byte 1.
                to[x / 8] &= static_cast<png_byte>(~(0x80 >> (x % 8)));
            }
        }
    });
}

}  // namespace kitvu
