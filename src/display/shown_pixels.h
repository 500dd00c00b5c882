// What a presenter already shows of the surface, as pixels, so that it sends only the rows that
// changed since they were last sent. Shared by every presenter that draws pixels: the terminal's
// graphics modes and cells compare bands of rows, the window single rows and their changed
// columns.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/display_surface.h"

namespace kitvu {

class ShownPixels {
  public:
    // Forgets what is shown: every row counts as changed until a frame has gone through.
    void invalidate() { valid_ = false; }

    // What is shown is a blank (colour 0) screen, as a new window is.
    void showBlank() {
        std::fill(shown_.begin(), shown_.end(), std::uint8_t{0});
        valid_ = true;
    }

    // True when pixel rows top .. top + height - 1 of `surface` differ from what is shown, or
    // nothing is known of them.
    bool differs(const DisplaySurface& surface, int top, int height) const {
        return differs(surface.pixels().data(), top, height);
    }
    // The same for a bare surface of width x height bytes (a presenter behind a C seam).
    bool differs(const std::uint8_t* pixels, int top, int height) const {
        const std::uint8_t* from = pixels + top * DisplaySurface::width;
        return !valid_ || !std::equal(from, from + height * DisplaySurface::width,
                                      shown_.begin() + top * DisplaySurface::width);
    }

    // Notes pixel rows top .. top + height - 1 of `surface` as shown.
    void note(const DisplaySurface& surface, int top, int height) {
        note(surface.pixels().data(), top, height);
    }
    void note(const std::uint8_t* pixels, int top, int height) {
        const std::uint8_t* from = pixels + top * DisplaySurface::width;
        std::copy(from, from + height * DisplaySurface::width,
                  shown_.begin() + top * DisplaySurface::width);
    }

    // True when the rows differ (see differs), and notes them as shown.
    bool take(const DisplaySurface& surface, int top, int height) {
        if (!differs(surface, top, height)) {
            return false;
        }
        note(surface, top, height);
        return true;
    }

    // Called once every row of a frame went through take() or note().
    void frameDone() { valid_ = true; }

    // The shown pixels, row by row (one byte per pixel, as the surface holds them).
    const std::uint8_t* data() const { return shown_.data(); }

  private:
    std::vector<std::uint8_t> shown_ =
        std::vector<std::uint8_t>(DisplaySurface::width * DisplaySurface::height);
    bool valid_ = false;
};

}  // namespace kitvu
