// One FreeType library instance shared by the faces opened from it; it is done with when the
// last face that holds it is gone.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace kitvu {

class FreeTypeLibrary {
  public:
    // Null when FreeType cannot start (out of memory).
    static std::shared_ptr<FreeTypeLibrary> start();
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    FT_Library handle() const { return library_; }

  private:
    explicit FreeTypeLibrary(FT_Library library) : library_(library) {}
    FT_Library library_;
};

}  // namespace kitvu
