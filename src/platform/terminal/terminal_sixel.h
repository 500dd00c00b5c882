// Shows the surface as two-colour sixel images, one band per terminal row, each drawn at the
// start of its row. A frame sends only the bands whose pixels changed. Pixels that a band
// leaves out (below the band's last row, inside its last sixel row) stay as they are on the
// terminal, so bands of any cell height tile the picture without overwriting each other. No
// image reaches into the terminal's last row: terminals scroll the whole screen then.
#pragma once

#include <string>

#include "display/display_surface.h"
#include "display/shown_pixels.h"

namespace kitvu {

// The sixel image of pixel rows top .. top + height - 1 of the surface, full width: colour 0
// black, colour 1 white, every pixel of the band painted.
std::string encodeSixel(const DisplaySurface& surface, int top, int height);

class TerminalSixelRenderer {
  public:
    // The terminal's cell height in pixels: the height of one band.
    void setCellHeight(int pixels);
    // The terminal's rows; bands that would reach into the last of them are not drawn. 0: as
    // many as the picture needs.
    void setTerminalRows(int rows);
    void invalidate() { shown_.invalidate(); }
    std::string frame(const DisplaySurface& surface);

  private:
    ShownPixels shown_;
    int cellHeight_ = DisplaySurface::cellHeight;
    int terminalRows_ = 0;
};

}  // namespace kitvu
