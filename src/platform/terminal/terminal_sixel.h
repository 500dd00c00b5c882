// Shows the surface as two-colour sixel images, scaled by whole factors by repeating pixels
// and centred (see terminal_picture.h). A frame is sent as bands, one image per terminal row
// that the change touches, each no wider than the changed columns and painting only the pixels
// that changed: the pixels an image leaves unpainted stay as the terminal shows them, so a
// blink of a cursor box at any scale costs a few hundred bytes. No image reaches into the
// terminal's last row, where terminals scroll the whole screen.
#pragma once

#include <string>

#include "display/display_surface.h"
#include "display/shown_pixels.h"
#include "platform/terminal/terminal_picture.h"

namespace kitvu {

// A rectangle of terminal pixels, counted from the terminal's top left pixel.
struct SixelArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The sixel image of `area`, in which the pixels of the picture (`surface` placed by `fit`) on
// terminal pixel rows paintTop .. paintBottom - 1 are painted (colour 0 black, colour 1 white)
// where `shown` differs from the surface, or everywhere when `shown` is null. Every other pixel
// of the area is left as it is.
std::string encodeSixel(const DisplaySurface& surface, const PictureFit& fit, const SixelArea& area,
                        int paintTop, int paintBottom, const ShownPixels* shown);

class TerminalSixelRenderer final : public TerminalPixelPicture {
  public:
    void invalidate() override { shown_.invalidate(); }
    std::string frame(const DisplaySurface& surface) override;

  private:
    int usableRows(int rows) const override { return rows - 1; }

    ShownPixels shown_;
};

}  // namespace kitvu
