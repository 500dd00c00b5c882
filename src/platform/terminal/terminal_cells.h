// Shows the surface as text, one terminal cell per text cell. A cell that still shows the code
// page 437 glyph last written into it (or that glyph inverted) is shown as that character (in
// reverse video); any other cell as the quadrant block nearest to its pixels. Each frame holds
// only the rows that look different from the previous one, and nothing outside the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/display_surface.h"
#include "display/shown_pixels.h"

namespace kitvu {

struct CellLook {
    char32_t character = U' ';
    bool reverse = false;
    bool operator==(const CellLook&) const = default;
};

// How the cell at row 1..30, column 1..80 looks. Codes 0, 32 and 255 show as a blank, 1..31 and
// 127 as their pictures. A one-pixel line that crosses the whole cell inks the quadrants it runs
// through although it covers only a fraction of them, so that rules and outlines stay visible.
CellLook terminalCellLook(const DisplaySurface& surface, int row, int column);

class TerminalCellRenderer {
  public:
    // Rows and columns beyond the terminal's are not drawn.
    void setTerminalSize(int rows, int columns);
    // The next frame draws every row, as after a resize or when the terminal was reset.
    void invalidate() { valid_ = false; }
    // The bytes that bring the terminal from the previous frame to this surface; "" when no
    // row changed. Leaves the cursor anywhere and the colours as the rows need them.
    std::string frame(const DisplaySurface& surface);

  private:
    bool rowUnchanged(const DisplaySurface& surface, int row) const;
    void noteRow(const DisplaySurface& surface, int row);

    std::array<CellLook, DisplaySurface::rows * DisplaySurface::columns> shown_{};
    // The pixels and codes the shown looks were worked out from: a row whose pixels and codes
    // are the same looks the same, and working out looks is the costly part of a frame.
    ShownPixels pixels_;
    std::array<int, DisplaySurface::rows * DisplaySurface::columns> codes_{};
    bool valid_ = false;
    int rows_ = DisplaySurface::rows;
    int columns_ = DisplaySurface::columns;
};

}  // namespace kitvu
