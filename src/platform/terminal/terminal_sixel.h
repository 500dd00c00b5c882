// Shows the surface as two-colour sixel images, scaled by whole factors by repeating pixels
// and centred (see terminal_picture.h). The first frame is one image of the whole picture;
// after it each change goes as images of the rectangles that changed (a blink of a cursor box
// as its four edges), each reaching from the top left corner of a terminal cell and painting
// every pixel of its area, so that a terminal which keeps its images as objects (xterm) drops
// an image once a later one covers it: a blink replaces the blink before it instead of piling
// up. Should the rectangles of a session become many all the same, the whole picture is sent
// again. No image reaches into the terminal's last row, where terminals scroll the screen.
#pragma once

#include <set>
#include <string>
#include <vector>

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
    auto operator<=>(const SixelArea&) const = default;
};

// The sixel image of `area`: every pixel painted, the picture's (`surface` placed by `fit`;
// colour 0 black, colour 1 white) and black beside it.
std::string encodeSixel(const DisplaySurface& surface, const PictureFit& fit,
                        const SixelArea& area);

// Rectangles of surface pixels, left .. right and top .. bottom included.
struct SurfaceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const SurfaceRect&) const = default;
};

// The rectangles that hold every pixel where `now` differs from `was`: the runs of changed
// pixels of each row (gaps under 16 pixels bridged), rows with the same runs one above the
// other joined. More than `most` of them: their bounding rectangle alone.
std::vector<SurfaceRect> changedRects(const DisplaySurface& now, const ShownPixels& was,
                                      std::size_t most = 8);

class TerminalSixelRenderer final : public TerminalPixelPicture {
  public:
    // How many different areas the terminal may hold before the whole picture goes again.
    static constexpr std::size_t areaBudget = 64;
    static constexpr int sixelRows = 6;  // pixel rows of one row of sixels

    void invalidate() override { shown_.invalidate(); }
    std::string frame(const DisplaySurface& surface) override;

  private:
    int usableHeight(int rows, int cellHeight) const override { return (rows - 1) * cellHeight; }
    PictureFit settled(PictureFit fit, int rows, CellSize cell) const override;
    // The area of the picture's rows top .. bottom and columns left .. right (surface pixels),
    // from the cell that holds its top left corner and ending on a whole sixel row, moved up
    // by rows where it would reach the last row.
    SixelArea areaOf(const SurfaceRect& rect) const;
    std::string image(const DisplaySurface& surface, const SixelArea& area) const;

    ShownPixels shown_;
    std::set<SixelArea> areas_;  // sent since the last whole picture
};

}  // namespace kitvu
