/*
 * Fits the surface into the terminal's pixels and maps terminal cells back to surface pixels.
 * setTerminal turns grid and cell size into a fit, which surfacePoint later reads together with
 * the cell size, so the two are stored as a pair. A new largest image counts only from the next
 * setTerminal on.
 */
#include "platform/terminal/terminal_picture.h"

#include <algorithm>

#include "platform/terminal/terminal_cells.h"
#include "platform/terminal/terminal_kitty.h"
#include "platform/terminal/terminal_sixel.h"

namespace kitvu {

PictureFit fitPicture(int width, int height) {
    // The tighter direction decides: 1920 x 1000 gives min(3, 2) = 2, so left is 320 and top 20.
    const int scale =
        std::max(0, std::min(width / DisplaySurface::width, height / DisplaySurface::height));
    if (scale == 0) {
        return {};
    }
    return {scale, (width - scale * DisplaySurface::width) / 2,
            (height - scale * DisplaySurface::height) / 2};
}

void TerminalPixelPicture::setTerminal(int rows, int columns, CellSize cell) {
    rows = rows > 0 ? rows : DisplaySurface::rows;
    columns = columns > 0 ? columns : DisplaySurface::columns;
    if (cell.width <= 0 || cell.height <= 0) {
        cell = {DisplaySurface::cellWidth, DisplaySurface::cellHeight};
    }
    const int width = columns * cell.width;
    const int height = std::max(usableHeight(rows, cell.height), 0);
    PictureFit fit = fitPicture(width, height);
    // Smaller than the terminal would take, rather than cut off.
    int largest = fit.scale;
    if (largestWidth_ > 0 && largestHeight_ > 0) {
        largest = std::min(largestWidth_ / DisplaySurface::width,
                           largestHeight_ / DisplaySurface::height);
    }
    // A limit of 1000 x 1000 brings scale 2 down to 1; the picture is centred anew in the whole
    // terminal, not in the limit.
    if (largest < fit.scale) {
        fit = largest <= 0 ? PictureFit{}
                           : PictureFit{largest, (width - largest * DisplaySurface::width) / 2,
                                        (height - largest * DisplaySurface::height) / 2};
    }
    if (fit.scale > 0) {
        fit = settled(fit, rows, cell);
    }
    room_ = {width, height};
    if (largestWidth_ > 0 && largestHeight_ > 0) {
        room_ = {std::min(width, largestWidth_), std::min(height, largestHeight_)};
    }
    // Compared after settling, so that a repeated report of the same size does not force a full
    // redraw.
    if (rows != rows_ || columns != columns_ || cell.width != cell_.width ||
        cell.height != cell_.height || !(fit == fit_)) {
        rows_ = rows;
        columns_ = columns;
        cell_ = cell;
        fit_ = fit;
        invalidate();
    }
}

std::optional<SurfacePoint> TerminalPixelPicture::surfacePoint(int row, int column) const {
    if (fit_.scale == 0) {
        return std::nullopt;
    }
    const int x = (column - 1) * cell_.width + cell_.width / 2 - fit_.left;
    const int y = (row - 1) * cell_.height + cell_.height / 2 - fit_.top;
    // Checked before the division, which rounds toward zero: at scale 2, x = -1 would become
    // surface column 0.
    if (x < 0 || y < 0 || x >= fit_.scale * DisplaySurface::width ||
        y >= fit_.scale * DisplaySurface::height) {
        return std::nullopt;
    }
    return SurfacePoint{x / fit_.scale, y / fit_.scale};
}

std::unique_ptr<TerminalPicture> makeTerminalPicture(TerminalMode mode, const CellOptions& cells) {
    switch (mode) {
        case TerminalMode::kitty:
            return std::make_unique<TerminalKittyRenderer>();
        case TerminalMode::sixel:
            return std::make_unique<TerminalSixelRenderer>();
        // Automatic also ends here, so the choice between modes must be made before the call.
        default: {
            auto picture = std::make_unique<TerminalCellRenderer>();
            picture->setOptions(cells);
            return picture;
        }
    }
}

}  // namespace kitvu
