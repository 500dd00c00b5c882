/*
 * Turns a surface into terminal escape strings holding two-colour sixel images. A frame is
 * compared with the pixels noted as last sent; the differences become rectangles, each rectangle
 * is widened to an area that starts on a cell corner, and each area is encoded behind a cursor
 * move. The areas used since the last whole picture are remembered, and too many of them, or no
 * knowledge of what is shown, lead to one image of everything. The surface is noted as shown only
 * after the comparison, since noting it earlier would hide every change. Placement keeps each
 * image, rounded up to whole sixel rows, above the terminal's last row.
 */
#include "platform/terminal/terminal_sixel.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kitvu {

namespace {

constexpr int sixelRows = TerminalSixelRenderer::sixelRows;

// A run of equal sixels, with the repeat introducer where that is shorter.
void appendRun(std::string& out, char sixel, int count) {
    // Four is where the introducer starts to pay: "!4~" takes three characters instead of four,
    // while "!3~" would save nothing over "~~~".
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
    // Nothing has been appended yet, but the caller's colour prefix is already in `out`, so on
    // false the caller must discard the whole string.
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

// For heights from 0 up: 12 stays 12, 13 becomes 18 / 6 * 6 = 18.
int roundUpToSixels(int height) {
    return (height + sixelRows - 1) / sixelRows * sixelRows;
}

}  // namespace

std::string encodeSixel(const DisplaySurface& surface, const PictureFit& fit,
                        const SixelArea& area) {
    const int scale = std::max(fit.scale, 1);
    // The surface column of each terminal column of the area, -1 beside the picture.
    std::vector<int> columnOf(static_cast<std::size_t>(area.width), -1);
    for (int i = 0; i < area.width; ++i) {
        const int x = area.left + i - fit.left;
        // The range is tested before dividing because integer division truncates towards zero: at
        // scale 2, x = -1 would give column 0 and smear the picture's edge into the border.
        if (x >= 0 && x < scale * DisplaySurface::width) {
            columnOf[static_cast<std::size_t>(i)] = x / scale;
        }
    }
    std::string out;
    // P2 = 1: no pixel is cleared before it is painted, and every one is painted. The raster
    // attributes fix the aspect ratio at 1:1 and the size.
    out += "\x1bP0;1;0q\"1;1;" + std::to_string(area.width) + ";" + std::to_string(area.height) +
           "#0;2;0;0;0#1;2;100;100;100";
    // One sixel row for each colour, indexed by colour number. '?' is the empty sixel, and each
    // painted pixel adds its bit, so the characters run from '?' to '~'.
    std::vector<char> sixels[2] = {std::vector<char>(static_cast<std::size_t>(area.width)),
                                   std::vector<char>(static_cast<std::size_t>(area.width))};
    const std::uint8_t* pixels = surface.pixels().data();
    for (int row = 0; row < area.height; row += sixelRows) {
        std::fill(sixels[0].begin(), sixels[0].end(), '?');
        std::fill(sixels[1].begin(), sixels[1].end(), '?');
        for (int bit = 0; bit < sixelRows && row + bit < area.height; ++bit) {
            const int y = area.top + row + bit - fit.top;
            const bool onPicture = y >= 0 && y < scale * DisplaySurface::height;
            const std::size_t line =
                onPicture ? static_cast<std::size_t>(y / scale) * DisplaySurface::width : 0;
            for (int i = 0; i < area.width; ++i) {
                const int x = columnOf[static_cast<std::size_t>(i)];
                const bool white =
                    onPicture && x >= 0 && pixels[line + static_cast<std::size_t>(x)];
                // Each pixel sets its bit in exactly one of the two colours, which is what leaves
                // none unpainted. With bits 0 and 2 white and the other four black, white gets '?'
                // + 5 = 'D' and black '?' + 58 = 'y'.
                sixels[white][static_cast<std::size_t>(i)] += static_cast<char>(1 << bit);
            }
        }
        if (row > 0) {
            out += '-';
        }
        bool any = false;
        for (int colour = 0; colour < 2; ++colour) {
            // '$' goes back to the start of the same sixel row so that the second colour is laid
            // over the first; it is needed only when a first pass was written.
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

std::vector<SurfaceRect> changedRects(const DisplaySurface& now, const ShownPixels& was,
                                      std::size_t most) {
    constexpr int bridged = 16;
    std::vector<SurfaceRect> rects;
    std::vector<SurfaceRect> open;  // those that reach the row above
    // Starts inverted, so that the first changed pixel sets all four sides through min and max.
    SurfaceRect bounds{DisplaySurface::width, DisplaySurface::height, -1, -1};
    bool tooMany = false;
    std::vector<SurfaceRect> runs;
    for (int y = 0; y < DisplaySurface::height; ++y) {
        const std::uint8_t* a = now.pixels().data() + y * DisplaySurface::width;
        const std::uint8_t* b = was.data() + y * DisplaySurface::width;
        runs.clear();
        // Most rows of most frames are as they were: one comparison of the whole row.
        const bool same = std::memcmp(a, b, DisplaySurface::width) == 0;
        for (int x = 0; x < DisplaySurface::width && !same; ++x) {
            if (a[x] == b[x]) {
                continue;
            }
            // `right` is the last changed column, so changes at columns 10 and 26 share a run (26
            // - 10 = 16), while 10 and 27 make two.
            if (!runs.empty() && x - runs.back().right <= bridged) {
                runs.back().right = x;
            } else {
                runs.push_back({x, y, x, y});
            }
            bounds = {std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x),
                      std::max(bounds.bottom, y)};
        }
        // The rectangles no longer matter, but the remaining rows must still be scanned to
        // complete the bounds.
        if (tooMany) {
            continue;
        }
        std::vector<SurfaceRect> next;
        for (SurfaceRect run : runs) {
            for (auto above = open.begin(); above != open.end(); ++above) {
                // Only an exact match of both sides extends a rectangle downwards; it takes over
                // the old top and keeps this row as its bottom. The erase invalidates the
                // iterator, hence the break right after it.
                if (above->left == run.left && above->right == run.right) {
                    run.top = above->top;
                    open.erase(above);
                    break;
                }
            }
            next.push_back(run);
        }
        // Whatever is still in `open` was not continued by this row, so it is finished.
        rects.insert(rects.end(), open.begin(), open.end());
        open = std::move(next);
        // The sum never shrinks from row to row, because an open rectangle is either continued or
        // moved to `rects`; once over the limit, it stays over.
        tooMany = rects.size() + open.size() > most;
    }
    if (tooMany) {
        return {bounds};
    }
    rects.insert(rects.end(), open.begin(), open.end());
    return rects;
}

// Finds the lowest position, from fit.top upwards, at which some cell row at or above the
// picture's top can start an image that ends within the limit. The scale is never changed. Needs a
// cell height above 0; when no position fits, a default PictureFit is returned.
PictureFit TerminalSixelRenderer::settled(PictureFit fit, int rows, CellSize cell) const {
    const int limit = (rows - 1) * cell.height;
    const int height = fit.scale * DisplaySurface::height;
    for (int top = fit.top; top >= 0; --top) {
        for (int row = top / cell.height; row >= 0; --row) {
            const int start = row * cell.height;
            if (start + roundUpToSixels(top + height - start) <= limit) {
                fit.top = top;
                return fit;
            }
        }
    }
    return {};
}

SixelArea TerminalSixelRenderer::areaOf(const SurfaceRect& rect) const {
    const int scale = fit_.scale;
    const int left = fit_.left + rect.left * scale;
    const int top = fit_.top + rect.top * scale;
    const int right = fit_.left + (rect.right + 1) * scale;  // one past
    const int bottom = fit_.top + (rect.bottom + 1) * scale;
    SixelArea area;
    // Rounded down to a cell edge because the cursor can only be placed on cells; the right side
    // stays exact. With cells 10 wide, left = 37 starts the area at 30.
    area.left = left / cell_.width * cell_.width;
    area.width = right - area.left;
    int row = top / cell_.height;
    area.top = row * cell_.height;
    area.height = roundUpToSixels(bottom - area.top);
    // The last sixel row sticks out below the rectangle; where that would reach the last row,
    // the image starts a row or more higher.
    const int limit = (rows_ - 1) * cell_.height;
    // Starting higher changes the rounding. With cells 16 high, a limit of 480 and bottom = 479, a
    // start at 16 needs 468 rows and ends at 484, but a start at 0 needs 480 and just fits. For a
    // fit settled with the same rows and cell size, the loop finds a fitting row, since no
    // rectangle reaches below the picture.
    while (row > 0 && area.top + area.height > limit) {
        --row;
        area.top -= cell_.height;
        area.height = roundUpToSixels(bottom - area.top);
    }
    return area;
}

std::string TerminalSixelRenderer::image(const DisplaySurface& surface,
                                         const SixelArea& area) const {
    // Cursor positions count from 1, and the divisions are exact only because areaOf() aligns left
    // and top to cells: top = 48 with cells 16 high is row 4.
    return "\x1b[" + std::to_string(area.top / cell_.height + 1) + ";" +
           std::to_string(area.left / cell_.width + 1) + "H" + encodeSixel(surface, fit_, area);
}

std::string TerminalSixelRenderer::frame(const DisplaySurface& surface) {
    if (fit_.scale == 0) {
        return {};
    }
    std::string out;
    const SurfaceRect whole{0, 0, DisplaySurface::width - 1, DisplaySurface::height - 1};
    const bool everything = shown_.differs(surface, 0, 0);  // nothing is known of any row
    std::vector<SurfaceRect> rects;
    if (!everything) {
        rects = changedRects(surface, shown_);
        for (const SurfaceRect& rect : rects) {
            areas_.insert(areaOf(rect));
        }
    }
    // The areas of this frame are already counted, so the frame that exceeds the budget is itself
    // sent whole. As a set, `areas_` counts a repeated blink in the same place once.
    if (everything || areas_.size() > areaBudget) {
        areas_.clear();
        out += image(surface, areaOf(whole));
    } else {
        for (const SurfaceRect& rect : rects) {
            out += image(surface, areaOf(rect));
        }
    }
    // Also done when only rectangles were sent: together with what was shown before, they make up
    // the full surface, which the next frame is compared with.
    shown_.note(surface, 0, DisplaySurface::height);
    shown_.frameDone();
    return out;
}

}  // namespace kitvu
