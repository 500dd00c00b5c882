/*
 * Starts FreeType on demand and shuts it down with its last shared owner.
 */
#include "platform/typefaces/freetype_library.h"

#include <new>

namespace kitvu {

std::shared_ptr<FreeTypeLibrary> FreeTypeLibrary::start() {
    return std::shared_ptr<FreeTypeLibrary>(new (std::nothrow) FreeTypeLibrary());
}

FT_Library FreeTypeLibrary::handle() const {
    // A failed start also uses up the flag, so later calls return null without retrying.
    std::call_once(started_, [this] {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
        }
    });
    return library_;
}

FreeTypeLibrary::~FreeTypeLibrary() {
    // Still null if handle() was never called.
    if (library_ != nullptr) {
        FT_Done_FreeType(library_);
    }
}

}  // namespace kitvu
