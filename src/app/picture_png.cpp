#include "app/picture_png.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <string>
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

// PNG's own bound on each side (the format's, not libpng's smaller default).
constexpr std::int64_t pngSideMax = 0x7FFFFFFF;

// The picture's size in the file: an empty picture is one blank pixel.
struct PngSize {
    std::int64_t width;
    std::int64_t height;
};

PngSize pngSize(const OneBitPicture& picture, int scale) {
    if (picture.width == 0 || picture.height == 0) {
        return {1, 1};
    }
    return {std::int64_t{picture.width} * scale, std::int64_t{picture.height} * scale};
}

std::string withSeparators(std::int64_t n) {
    std::string digits = std::to_string(n);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

std::string sizeText(PngSize size) {
    return withSeparators(size.width) + " x " + withSeparators(size.height) + " pixels";
}

// libpng's failure, kept for the caller to say in its own words; its warnings concern what
// libpng would change or drop in a file that it reads, so they are not shown.
[[noreturn]] void keepError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void dropWarning(png_structp, png_const_charp) {}

// What went wrong, said for the user.
std::string failureText(const std::string& libpngSays, PngSize size) {
    if (libpngSays.find("memory") != std::string::npos) {
        return "not enough memory for a picture of " + sizeText(size);
    }
    return "libpng cannot write a picture of " + sizeText(size) + " (" + libpngSays + ")";
}

// Writes a PNG of `size` into `out`, each row made by fillRow(y, row) into `row`; `failure`
// says why not. libpng reports failures by longjmp: nothing between the setjmp and the end
// has a destructor to skip.
template <typename FillRow>
bool writePng(PngSize size, int bitDepth, int colorType, std::string& out, std::string& failure,
              png_bytep row, const FillRow& fillRow) {
    std::string libpngSays;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &libpngSays, keepError, dropWarning);
    if (png == nullptr) {
        failure = "libpng (libpng16.so.16) cannot be loaded, or has no memory to start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        failure = failureText(info == nullptr ? "out of memory" : libpngSays, size);
        return false;
    }
    png_set_user_limits(png, pngSideMax, pngSideMax);
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size.width),
                 static_cast<png_uint_32>(size.height), bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int64_t y = 0; y < size.height; ++y) {
        fillRow(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// A size PNG cannot hold, said before a row is made; else "".
std::string sizeFailure(PngSize size) {
    if (size.width <= pngSideMax && size.height <= pngSideMax) {
        return {};
    }
    return "it would be " + sizeText(size) + ", and a PNG is at most " +
           withSeparators(pngSideMax) + " pixels wide and high";
}

bool encodeColorPicturePng(const OneBitPicture& picture, int scale, const ColorPlan& plan,
                           std::string& out, std::string& failure) {
    const PngSize size = pngSize(picture, scale);
    if (failure = sizeFailure(size); !failure.empty()) {
        return false;
    }
    const bool empty = picture.width == 0 || picture.height == 0;
    const Rgb paper = plan.background() ? plan.background()->rgb : Rgb{255, 255, 255};
    std::vector<png_byte> row(3 * static_cast<std::size_t>(size.width));
    return writePng(
        size, 8, PNG_COLOR_TYPE_RGB, out, failure, row.data(), [&](std::int64_t y, png_bytep to) {
            for (std::int64_t x = 0; x < size.width; ++x) {
                Rgb c = paper;
                if (!empty && picture.pixels[static_cast<std::size_t>(y / scale) * picture.width +
                                             x / scale] != 0) {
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

bool encodePicturePng(const OneBitPicture& picture, int scale, std::string& out,
                      std::string& failure) {
    const PngSize size = pngSize(picture, scale);
    if (failure = sizeFailure(size); !failure.empty()) {
        return false;
    }
    const bool empty = picture.width == 0 || picture.height == 0;
    std::vector<png_byte> row((static_cast<std::size_t>(size.width) + 7) / 8);
    return writePng(
        size, 1, PNG_COLOR_TYPE_GRAY, out, failure, row.data(), [&](std::int64_t y, png_bytep to) {
            // A set bit is white: grey level 1 of one bit.
            std::fill(to, to + row.size(), 0xFF);
            if (empty) {
                return;
            }
            const std::uint8_t* pixels =
                picture.pixels.data() + static_cast<std::size_t>(y / scale) * picture.width;
            for (std::int64_t x = 0; x < size.width; ++x) {
                if (pixels[x / scale] != 0) {
                    to[x / 8] &= static_cast<png_byte>(~(0x80 >> (x % 8)));
                }
            }
        });
}

}  // namespace kitvu
