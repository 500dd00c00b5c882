// Shows the surface through the kitty graphics protocol: one image per text row band (640 x 16
// pixels), placed at the band's exact pixel position whatever the terminal's cell size, each
// with an id of its own, so that a changed band replaces its old image and nothing else is sent.
#pragma once

#include <cstdint>
#include <string>

#include "display/display_surface.h"
#include "display/shown_pixels.h"
#include "platform/terminal/terminal_probe.h"

namespace kitvu {

// Where an image goes: its top left corner in the terminal cell at row, column (1-based),
// moved by xOffset, yOffset pixels inside that cell.
struct KittyPlacement {
    int row = 1;
    int column = 1;
    int xOffset = 0;
    int yOffset = 0;
};

// The commands that transmit pixel rows top .. top + height - 1 of the surface (full width, as a
// one-bit greyscale PNG: colour 0 black, colour 1 white) as image `id` and show it at `at`, without
// moving the cursor and without answers from the terminal. An earlier image of the same id is
// replaced.
std::string encodeKittyImage(const DisplaySurface& surface, int top, int height, std::uint32_t id,
                             const KittyPlacement& at);

// Removes every image this program showed and frees the terminal's memory of them.
std::string kittyDeleteAll();

class TerminalKittyRenderer {
  public:
    static constexpr std::uint32_t firstImageId = 0x4b5600;  // band of text row r: + r

    void setCellSize(CellSize cell);
    void invalidate() { shown_.invalidate(); }
    std::string frame(const DisplaySurface& surface);

  private:
    ShownPixels shown_;
    CellSize cell_{DisplaySurface::cellWidth, DisplaySurface::cellHeight};
};

}  // namespace kitvu
