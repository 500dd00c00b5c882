// What the terminal shows of the surface, as pixels, so that the graphics modes send only the
// bands whose pixels changed since they were last sent.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/display_surface.h"

namespace kitvu {

class TerminalShownPixels {
  public:
    // Forgets what is shown: every band counts as changed until it is sent again.
    void invalidate() { valid_ = false; }

    // True when pixel rows top .. top + height - 1 of `surface` differ from what was sent, and
    // notes them as sent.
    bool take(const DisplaySurface& surface, int top, int height) {
        const auto from = surface.pixels().begin() + top * DisplaySurface::width;
        const auto to = from + height * DisplaySurface::width;
        const auto shown = shown_.begin() + top * DisplaySurface::width;
        if (valid_ && std::equal(from, to, shown)) {
            return false;
        }
        std::copy(from, to, shown);
        return true;
    }

    // Called once every band of a frame went through take().
    void frameDone() { valid_ = true; }

  private:
    std::vector<std::uint8_t> shown_ =
        std::vector<std::uint8_t>(DisplaySurface::width * DisplaySurface::height);
    bool valid_ = false;
};

}  // namespace kitvu
