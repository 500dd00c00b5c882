// How the terminal presenter puts the surface on the terminal, one interface for its three ways
// (kitty graphics, sixel, text cells). Told the terminal's size, a picture says whether the
// screen fits, makes the bytes of each frame, and finds the pixel of the surface under a cell
// of the terminal, for the mouse. Pictures of pixels are scaled by the largest whole factor
// that fits the terminal's pixels and centred there, the fit worked out once for both; text
// cells are centred in a terminal larger than 80 x 30.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "display/display_surface.h"
#include "platform/terminal/terminal_mode.h"
#include "platform/terminal/terminal_probe.h"

namespace kitvu {

struct CellOptions;

struct SurfacePoint {
    int x = 0;
    int y = 0;
    bool operator==(const SurfacePoint&) const = default;
};

// Where the picture of the surface goes, in terminal pixels: each surface pixel a square of
// `scale` x `scale`, the top left corner at (left, top). Scale 0: it does not fit at all.
struct PictureFit {
    int scale = 0;
    int left = 0;
    int top = 0;
    bool operator==(const PictureFit&) const = default;
};

// A stretch of terminal pixels.
struct PixelArea {
    int width = 0;
    int height = 0;
};

// The largest whole scale at which 640 x 480 pixels fit `width` x `height`, centred there.
PictureFit fitPicture(int width, int height);

class TerminalPicture {
  public:
    virtual ~TerminalPicture() = default;

    // The terminal's size in cells (0 counts as 80 or 30: recorders such as script(1) report
    // 0 x 0) and the pixels of one cell. A change re-fits, and the next frame draws all anew.
    virtual void setTerminal(int rows, int columns, CellSize cell) = 0;
    // The largest image the terminal shows whole (xterm's sixel images stop at 1,000 x 1,000
    // pixels by default), 0 x 0 when it has not said; taken into account by setTerminal.
    virtual void setLargestImage(int width, int height) {
        static_cast<void>(width);
        static_cast<void>(height);
    }
    // The screen has room: 80 x 30 cells, or its pixels at their size at least.
    virtual bool fits() const = 0;
    // The pixels a picture of pixels may cover (its largest image taken into account); 0 x 0
    // for text cells, which are counted in cells.
    virtual PixelArea pixelRoom() const { return {}; }
    // The next frame draws everything, as after the terminal was cleared.
    virtual void invalidate() = 0;
    // The bytes that bring the terminal from the last frame to `surface`; "" when nothing
    // changed. Only called while the screen fits.
    virtual std::string frame(const DisplaySurface& surface) = 0;
    // What takes the pictures off the terminal where clearing its text does not.
    virtual std::string removeAll() const { return {}; }
    // The surface pixel at the middle of terminal cell (row, column), both 1-based; none when
    // the cell lies beside the screen.
    virtual std::optional<SurfacePoint> surfacePoint(int row, int column) const = 0;
};

// Kitty and sixel: the fit, and the cells it covers, written once.
class TerminalPixelPicture : public TerminalPicture {
  public:
    void setTerminal(int rows, int columns, CellSize cell) final;
    void setLargestImage(int width, int height) final {
        largestWidth_ = width;
        largestHeight_ = height;
    }
    bool fits() const final { return fit_.scale > 0; }
    PixelArea pixelRoom() const final { return room_; }
    std::optional<SurfacePoint> surfacePoint(int row, int column) const final;
    const PictureFit& fit() const { return fit_; }

  protected:
    // The pixel rows the picture may cover of `rows` rows of cells: sixel keeps out of the last.
    virtual int usableHeight(int rows, int cellHeight) const { return rows * cellHeight; }
    // The fit moved where the picture's images need it (sixel: up, until an image of it all ends
    // on a whole sixel row above the last row); scale 0 when there is no such place.
    virtual PictureFit settled(PictureFit fit, int rows, CellSize cell) const {
        static_cast<void>(rows);
        static_cast<void>(cell);
        return fit;
    }

    PictureFit fit_{1, 0, 0};  // until told otherwise: 80 x 30 cells of 8 x 16 pixels
    CellSize cell_{DisplaySurface::cellWidth, DisplaySurface::cellHeight};
    PixelArea room_{DisplaySurface::width, DisplaySurface::height};
    int rows_ = DisplaySurface::rows;
    int columns_ = DisplaySurface::columns;
    int largestWidth_ = 0;
    int largestHeight_ = 0;
};

// The picture for `mode` (kitty, sixel, else cells with `cells`).
std::unique_ptr<TerminalPicture> makeTerminalPicture(TerminalMode mode, const CellOptions& cells);

}  // namespace kitvu
