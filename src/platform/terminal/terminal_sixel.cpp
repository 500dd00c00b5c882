#include "platform/terminal/terminal_sixel.h"

#include <algorithm>
#include <array>

namespace kitvu {

namespace {

constexpr int sixelRows = 6;

// A run of equal sixels, with the repeat introducer where that is shorter.
void appendRun(std::string& out, char sixel, int count) {
    if (count >= 4) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

// One colour's sixels of one sixel row, without the trailing empty ones; false when the colour
// has no pixel in the row.
bool appendColourPass(std::string& out, const std::array<char, DisplaySurface::width>& sixels) {
    int end = DisplaySurface::width;
    while (end > 0 && sixels[static_cast<std::size_t>(end - 1)] == '?') {
        --end;
    }
    if (end == 0) {
        return false;
    }
    for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end &&
               sixels[static_cast<std::size_t>(x + run)] == sixels[static_cast<std::size_t>(x)]) {
            ++run;
        }
        appendRun(out, sixels[static_cast<std::size_t>(x)], run);
        x += run;
    }
    return true;
}

}  // namespace

std::string encodeSixel(const DisplaySurface& surface, int top, int height) {
    std::string out;
    // P2 = 1: bits left 0 in both colours keep the terminal's pixels, which is what lets the
    // last sixel row stick out of the band harmlessly. The raster attributes fix the aspect
    // ratio at 1:1 and the size.
    out += "\x1bP0;1;0q\"1;1;" + std::to_string(DisplaySurface::width) + ";" +
           std::to_string(height) + "#0;2;0;0;0#1;2;100;100;100";
    std::array<char, DisplaySurface::width> sixels[2];
    for (int row = 0; row < height; row += sixelRows) {
        sixels[0].fill('?');
        sixels[1].fill('?');
        const int rowsHere = std::min(sixelRows, height - row);
        for (int bit = 0; bit < rowsHere; ++bit) {
            const int y = top + row + bit;
            for (int x = 0; x < DisplaySurface::width; ++x) {
                sixels[surface.pixel(x, y)][static_cast<std::size_t>(x)] += 1 << bit;
            }
        }
        if (row > 0) {
            out += '-';
        }
        std::string pass;
        bool any = false;
        for (int colour = 0; colour < 2; ++colour) {
            std::string one = "#" + std::to_string(colour);
            if (appendColourPass(one, sixels[colour])) {
                if (any) {
                    pass += '$';
                }
                pass += one;
                any = true;
            }
        }
        out += pass;
    }
    out += "\x1b\\";
    return out;
}

void TerminalSixelRenderer::setCellHeight(int pixels) {
    if (pixels > 0 && pixels != cellHeight_) {
        cellHeight_ = pixels;
        shown_.invalidate();
    }
}

void TerminalSixelRenderer::setTerminalRows(int rows) {
    if (rows != terminalRows_) {
        terminalRows_ = rows;
        shown_.invalidate();
    }
}

std::string TerminalSixelRenderer::frame(const DisplaySurface& surface) {
    std::string out;
    // Terminals scroll the whole screen when an image reaches into their last row, so the
    // picture stays above it.
    const int bands = (DisplaySurface::height + cellHeight_ - 1) / cellHeight_;
    const int lastRow = terminalRows_ > 0 ? std::min(bands, terminalRows_ - 1) : bands;
    for (int row = 1; row <= lastRow; ++row) {
        int top = (row - 1) * cellHeight_;
        int height = std::min(cellHeight_, DisplaySurface::height - top);
        if (!shown_.take(surface, top, height)) {
            continue;
        }
        int at = row;
        if (row == lastRow) {
            // The last sixel row of a band may stick out below it. Below the last band that
            // would be the row that must stay clear, so the band starts a row or two higher
            // instead and ends on a whole sixel row; the rows above it are drawn again as
            // they are.
            const int ownHeight = height;
            const auto overhang = [&height] {
                return (sixelRows - height % sixelRows) % sixelRows;
            };
            while (at > 1 && ownHeight + overhang() > cellHeight_) {
                --at;
                top -= cellHeight_;
                height += cellHeight_;
            }
        }
        out += "\x1b[" + std::to_string(at) + ";1H";
        out += encodeSixel(surface, top, height);
    }
    shown_.frameDone();
    return out;
}

}  // namespace kitvu
