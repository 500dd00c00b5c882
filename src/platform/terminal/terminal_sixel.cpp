#include "platform/terminal/terminal_sixel.h"

#include <algorithm>
#include <vector>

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
bool appendColourPass(std::string& out, const std::vector<char>& sixels) {
    auto end = static_cast<int>(sixels.size());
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

int roundUpToSixels(int height) {
    return (height + sixelRows - 1) / sixelRows * sixelRows;
}

}  // namespace

std::string encodeSixel(const DisplaySurface& surface, const PictureFit& fit, const SixelArea& area,
                        int paintTop, int paintBottom, const ShownPixels* shown) {
    const int scale = std::max(fit.scale, 1);
    // The surface column of each terminal column of the area, -1 beside the picture.
    std::vector<int> columnOf(static_cast<std::size_t>(area.width), -1);
    for (int i = 0; i < area.width; ++i) {
        const int x = area.left + i - fit.left;
        if (x >= 0 && x < scale * DisplaySurface::width) {
            columnOf[static_cast<std::size_t>(i)] = x / scale;
        }
    }
    std::string out;
    // P2 = 1: bits left 0 in both colours keep the terminal's pixels. The raster attributes fix
    // the aspect ratio at 1:1 and the size.
    out += "\x1bP0;1;0q\"1;1;" + std::to_string(area.width) + ";" + std::to_string(area.height) +
           "#0;2;0;0;0#1;2;100;100;100";
    std::vector<char> sixels[2] = {std::vector<char>(static_cast<std::size_t>(area.width)),
                                   std::vector<char>(static_cast<std::size_t>(area.width))};
    const std::uint8_t* now = surface.pixels().data();
    const std::uint8_t* was = shown != nullptr ? shown->data() : nullptr;
    for (int row = 0; row < area.height; row += sixelRows) {
        std::fill(sixels[0].begin(), sixels[0].end(), '?');
        std::fill(sixels[1].begin(), sixels[1].end(), '?');
        for (int bit = 0; bit < sixelRows && row + bit < area.height; ++bit) {
            const int ty = area.top + row + bit;
            const int y = ty - fit.top;
            if (ty < paintTop || ty >= paintBottom || y < 0 ||
                y >= scale * DisplaySurface::height) {
                continue;
            }
            const std::size_t line = static_cast<std::size_t>(y / scale) * DisplaySurface::width;
            for (int i = 0; i < area.width; ++i) {
                const int x = columnOf[static_cast<std::size_t>(i)];
                if (x < 0) {
                    continue;
                }
                const std::uint8_t pixel = now[line + static_cast<std::size_t>(x)];
                if (was != nullptr && was[line + static_cast<std::size_t>(x)] == pixel) {
                    continue;
                }
                sixels[pixel != 0][static_cast<std::size_t>(i)] += static_cast<char>(1 << bit);
            }
        }
        if (row > 0) {
            out += '-';
        }
        bool any = false;
        for (int colour = 0; colour < 2; ++colour) {
            std::string one = (any ? "$#" : "#") + std::to_string(colour);
            if (appendColourPass(one, sixels[colour])) {
                out += one;
                any = true;
            }
        }
    }
    out += "\x1b\\";
    return out;
}

std::string TerminalSixelRenderer::frame(const DisplaySurface& surface) {
    if (fit_.scale == 0) {
        return {};
    }
    const int scale = fit_.scale;
    const bool everything = shown_.differs(surface, 0, 0);  // nothing is known of any row
    const ShownPixels* against = everything ? nullptr : &shown_;
    const int pictureBottom = fit_.top + scale * DisplaySurface::height;
    // Terminals scroll the whole screen when an image reaches into their last row.
    const int limit = usableRows(rows_) * cell_.height;
    std::string out;
    for (int band = fit_.top / cell_.height; band * cell_.height < pictureBottom; ++band) {
        const int paintTop = std::max(band * cell_.height, fit_.top);
        const int paintBottom = std::min((band + 1) * cell_.height, pictureBottom);
        const int firstRow = (paintTop - fit_.top) / scale;
        const int lastRow = (paintBottom - 1 - fit_.top) / scale;
        // The columns that changed on the band's surface rows.
        int first = 0;
        int last = DisplaySurface::width - 1;
        if (!everything) {
            first = DisplaySurface::width;
            last = -1;
            for (int y = firstRow; y <= lastRow; ++y) {
                const std::uint8_t* now = surface.pixels().data() + y * DisplaySurface::width;
                const std::uint8_t* was = shown_.data() + y * DisplaySurface::width;
                for (int x = 0; x < DisplaySurface::width; ++x) {
                    if (now[x] != was[x]) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
                }
            }
            if (last < 0) {
                continue;
            }
        }
        const int column = (fit_.left + first * scale) / cell_.width;  // 0-based
        SixelArea area;
        area.left = column * cell_.width;
        area.width = fit_.left + (last + 1) * scale - area.left;
        // The last sixel row of an image may stick out below it; where that would reach the
        // last row, the image starts a row or more higher, its rows above left unpainted.
        int row = band;
        area.top = row * cell_.height;
        area.height = paintBottom - area.top;
        while (row > 0 && area.top + roundUpToSixels(area.height) > limit) {
            --row;
            area.top -= cell_.height;
            area.height += cell_.height;
        }
        out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
        out += encodeSixel(surface, fit_, area, paintTop, paintBottom, against);
    }
    shown_.note(surface, 0, DisplaySurface::height);
    shown_.frameDone();
    return out;
}

}  // namespace kitvu
