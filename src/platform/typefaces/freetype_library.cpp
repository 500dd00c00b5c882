/*
 * Starts a FreeType instance and hands it out under shared ownership, ending it when the last
 * owner lets go.
 */
#include "platform/typefaces/freetype_library.h"

namespace kitvu {

std::shared_ptr<FreeTypeLibrary> FreeTypeLibrary::start() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return nullptr;
    }
    return std::shared_ptr<FreeTypeLibrary>(new FreeTypeLibrary(library));
}

FreeTypeLibrary::~FreeTypeLibrary() {
    FT_Done_FreeType(library_);
}

}  // namespace kitvu
