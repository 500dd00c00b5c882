// The functions of libpng that the program calls for its screenshots (kitvu render's PNG is
// written with zlib alone), each opening the library the first time it is called: only a run
// that writes a screenshot loads libpng (and zlib under it), so that every other start is
// spared loading and relocating them. Without libpng on the system, png_create_write_struct
// gives null and the picture is not written, as when libpng fails.
// A new call of libpng in the program needs its forwarder here; the link says so.
#include <png.h>

#include "platform/libraries/runtime_library.h"

namespace {

kitvu::RuntimeLibrary& libpng() {
    static kitvu::RuntimeLibrary library = kitvu::RuntimeLibrary::open("libpng16.so.16");
    return library;
}

}  // namespace

#define KITVU_REAL(name) kitvu::forwardedTo<&::name>(libpng, #name)

extern "C" {

png_structp png_create_write_struct(png_const_charp version, png_voidp errorData,
                                    png_error_ptr onError, png_error_ptr onWarning) {
    const auto function = KITVU_REAL(png_create_write_struct);
    return function != nullptr ? function(version, errorData, onError, onWarning) : nullptr;
}

// The others are called only on what png_create_write_struct made, so the library is there.
png_infop png_create_info_struct(png_const_structrp png) {
    return KITVU_REAL(png_create_info_struct)(png);
}

jmp_buf* png_set_longjmp_fn(png_structrp png, png_longjmp_ptr jump, size_t size) {
    return KITVU_REAL(png_set_longjmp_fn)(png, jump, size);
}

void png_destroy_write_struct(png_structpp png, png_infopp info) {
    KITVU_REAL(png_destroy_write_struct)(png, info);
}

void png_init_io(png_structrp png, png_FILE_p file) {
    KITVU_REAL(png_init_io)(png, file);
}

void png_set_IHDR(png_const_structrp png, png_inforp info, png_uint_32 width, png_uint_32 height,
                  int bitDepth, int colourType, int interlace, int compression, int filter) {
    KITVU_REAL(png_set_IHDR)
    (png, info, width, height, bitDepth, colourType, interlace, compression, filter);
}

void png_write_info(png_structrp png, png_const_inforp info) {
    KITVU_REAL(png_write_info)(png, info);
}

void png_write_row(png_structrp png, png_const_bytep row) {
    KITVU_REAL(png_write_row)(png, row);
}

void png_write_end(png_structrp png, png_inforp info) {
    KITVU_REAL(png_write_end)(png, info);
}

}  // extern "C"
