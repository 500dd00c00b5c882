#include "platform/terminal_sixel.h"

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

std::string TerminalSixelRenderer::frame(const DisplaySurface& surface) {
    std::string out;
    for (int top = 0, row = 1; top < DisplaySurface::height; top += cellHeight_, ++row) {
        const int height = std::min(cellHeight_, DisplaySurface::height - top);
        if (shown_.take(surface, top, height)) {
            out += "\x1b[" + std::to_string(row) + ";1H";
            out += encodeSixel(surface, top, height);
        }
    }
    shown_.frameDone();
    return out;
}

}  // namespace kitvu
