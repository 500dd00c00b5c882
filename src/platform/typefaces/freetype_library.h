// One FreeType library instance shared by the faces opened from it; it is done with when the
// last face that holds it is gone. FreeType itself is started when a face first needs it, so
// that a run drawing only glyphs kept from earlier runs (kept_glyphs_source.h) never starts it.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>

namespace kitvu {

class FreeTypeLibrary {
  public:
    // Null when there is no memory for it.
    static std::shared_ptr<FreeTypeLibrary> start();
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    // FreeType, started at the first call (from any thread); null when it cannot start (out of
    // memory).
    FT_Library handle() const;

  private:
    FreeTypeLibrary() = default;
    mutable std::once_flag started_;
    mutable FT_Library library_ = nullptr;
};

}  // namespace kitvu
