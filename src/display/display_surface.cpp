/*
 * Keeps a two-colour screen picture in memory, one byte per pixel, with a character code per text
 * cell beside it. Text passes through writeOrdinary to paintCell, while lines, boxes and images
 * change the pixels directly and leave the cell codes alone. Images and axis-parallel strokes are
 * also kept as records, which scrolling moves and clearing or filling drops, so that they stay in
 * step with the pixels. Changes to the picture raise revision_, which tells a reader whether it
 * has to be shown again. The text cursor is shared by both text writers, and rows 1 to 29 scroll
 * while row 30 stays.
 */
#include "display/display_surface.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

namespace kitvu {

namespace {

constexpr int textWindowRows = 29;  // row 30 sits below the window and never scrolls
// The cursor rests here after the last column is written; the line end waits for the next
// character, so filling a line does not scroll by itself.
constexpr int pendingColumn = DisplaySurface::columns + 1;

// Products of two coordinate spans of full int range need more than 64 bits.
__extension__ typedef __int128 Wide;

// Enough for every image the screen can hold at once many times over; a program that never
// clears its images cannot make the records grow without bound.
constexpr std::size_t mostImages = 4096;
constexpr std::size_t mostStrokes = 256;

// True when the record lies wholly inside the rectangle, all four edges included. Scrolling and
// forgetInside use it to choose which records to move, keep or drop.
template <typename Record>
bool within(const Record& r, long long left, long long top, long long right, long long bottom);

template <>
bool within(const DisplaySurface::ImagePut& image, long long left, long long top, long long right,
            long long bottom) {
    // Images store a size, not a last pixel, hence the - 1: x = 8 with width 16 ends at column 23.
    return image.x >= left && image.y >= top && image.x + image.width - 1LL <= right &&
           image.y + image.height - 1LL <= bottom;
}

template <>
bool within(const DisplaySurface::Stroke& stroke, long long left, long long top, long long right,
            long long bottom) {
    return stroke.left >= left && stroke.top >= top && stroke.right <= right &&
           stroke.bottom <= bottom;
}

// Tab stops are every eighth column counted from 1, with the pending column as the last one.
bool atTabStop(int column) {
    // Stops are columns 1, 9, 17 and so on: (9 - 1) % 8 is 0.
    return (column - 1) % 8 == 0;
}

}  // namespace

DisplaySurface::DisplaySurface() {
    cellCodes_.fill(noCode);
}

void DisplaySurface::setScreenMode() {
    clearScreen();
}

namespace {

// Whether any pixel is set: the bytes folded together eight at a time, with no early way out,
// so that the compiler makes it a vector loop (the start clears a blank screen, read whole).
bool anyPixelSet(const std::uint8_t* pixels, std::size_t count) {
    std::uint64_t folded = 0;
    for (std::size_t i = 0; i + 8 <= count; i += 8) {
        std::uint64_t eight;
        // The copy reads eight bytes without asking for an aligned address or breaking the
        // aliasing rules.
        std::memcpy(&eight, pixels + i, 8);
        folded |= eight;
    }
    // Takes the bytes that do not fill a group of eight: with a count of 20 the loop above covers
    // 0 to 15 and this one starts at 16.
    for (std::size_t i = count / 8 * 8; i < count; ++i) {
        folded |= pixels[i];
    }
    return folded != 0;
}

}  // namespace

void DisplaySurface::clearScreen() {
    // Must be worked out before the fills below. The cell codes are looked at too, because a
    // written space leaves no pixel set but still counts as content.
    const bool changed =
        anyPixelSet(pixels_.data(), pixels_.size()) ||
        std::any_of(cellCodes_.begin(), cellCodes_.end(), [](int code) { return code != noCode; });
    pixels_.fill(0);
    cellCodes_.fill(noCode);
    images_.clear();
    strokes_.clear();
    cursorRow_ = 1;
    cursorColumn_ = 1;
    if (changed) {
        ++revision_;
    }
}

// The presenter owns the real display mode; the surface keeps its picture so that a
// screenshot taken at the end still shows what the user last saw.
void DisplaySurface::restoreScreenMode() {}

// Row 30 is accepted although text never scrolls there, but the pending column is not. A refused
// position leaves the cursor where it was.
bool DisplaySurface::moveTextCursor(std::int16_t row, std::int16_t column) {
    if (row < 1 || row > rows || column < 1 || column > columns) {
        return false;
    }
    cursorRow_ = row;
    cursorColumn_ = column;
    return true;
}

void DisplaySurface::writeText(std::string_view text) {
    // Text that does not fit in the rest of the line starts on a new one instead of being split.
    // From column columns - 4 five characters fit and a sixth causes the line end. At column 1 a
    // break would gain nothing, so longer text simply wraps. The size counts control codes as
    // well.
    if (cursorColumn_ != 1 &&
        text.size() > static_cast<std::size_t>(pendingColumn - cursorColumn_)) {
        lineEnd();
    }
    for (const char c : text) {
        const auto code = static_cast<std::uint8_t>(c);
        switch (code) {
            case 7:
                ringBell();
                break;
            case 9:
                // Writes at least one space, so a tab from column 9 goes on to 17; from column 3
                // it blanks columns 3 to 8 and stops at 9.
                do {
                    writeOrdinary(' ');
                } while (!atTabStop(cursorColumn_));
                break;
            // Either code makes a full line end, so the pair 13, 10 advances two lines here,
            // unlike in writeConsole.
            case 10:
            case 13:
                lineEnd();
                break;
            case 11:
                cursorRow_ = 1;
                cursorColumn_ = 1;
                break;
            // Row 30 keeps its contents; only the window above it is cleared.
            case 12:
                clearTextWindow();
                cursorRow_ = 1;
                cursorColumn_ = 1;
                break;
            // Moves right without painting, on to the next row after the last column. At the end
            // of row 29 or in row 30 it stays put, so it never scrolls.
            case 28:
                if (cursorColumn_ < columns) {
                    ++cursorColumn_;
                } else if (cursorRow_ < textWindowRows) {
                    ++cursorRow_;
                    cursorColumn_ = 1;
                }
                break;
            // Moves left, from column 1 to the end of the row above. Row 1 has no row above, and
            // the last row is not left this way.
            case 29:
                if (cursorColumn_ > 1) {
                    --cursorColumn_;
                } else if (cursorRow_ != 1 && cursorRow_ != rows) {
                    --cursorRow_;
                    cursorColumn_ = columns;
                }
                break;
            case 30:
                if (cursorRow_ != 1 && cursorRow_ != rows) {
                    --cursorRow_;
                }
                break;
            // Stops at row 29, so moving down cannot enter row 30.
            case 31:
                if (cursorRow_ < textWindowRows) {
                    ++cursorRow_;
                }
                break;
            default:
                writeOrdinary(code);
                break;
        }
    }
}

void DisplaySurface::writeTextLine(std::string_view text) {
    writeText(text);
    lineEnd();
}

void DisplaySurface::drawLine(int x1, int y1, int x2, int y2, int colour) {
    // Stepping along the longer axis and rounding the other one to the nearest pixel gives the
    // same pixels as Bresenham's walk, but lets the walk start and stop at the screen's edges,
    // so a line with far-off end points costs no more than the part that shows.
    const bool steep =
        std::abs(static_cast<long long>(y2) - y1) > std::abs(static_cast<long long>(x2) - x1);
    long long major1 = steep ? y1 : x1;
    long long minor1 = steep ? x1 : y1;
    long long major2 = steep ? y2 : x2;
    long long minor2 = steep ? x2 : y2;
    // Walking towards larger coordinates makes the clipping below one-sided, and gives a line the
    // same pixels whichever end is named first.
    if (major1 > major2) {
        std::swap(major1, major2);
        std::swap(minor1, minor2);
    }
    const long long majorLimit = steep ? height - 1 : width - 1;
    const long long minorLimit = steep ? width - 1 : height - 1;
    const long long run = major2 - major1;
    const long long rise = std::abs(minor2 - minor1);
    const long long direction = minor2 >= minor1 ? 1 : -1;
    // Only the walk is clipped. The steps still count from the true end point major1, so the
    // visible part keeps the slope of the whole line.
    const long long first = std::max(major1, 0LL);
    const long long last = std::min(major2, majorLimit);
    bool changed = false;
    for (long long major = first; major <= last; ++major) {
        const long long step = major - major1;
        // Adding run before dividing by 2 * run rounds to the nearest pixel, halves away from the
        // start. For run 4 and rise 1, steps 0 to 4 give offsets 0, 0, 1, 1, 1. A run of 0 is a
        // single point and must not reach the division.
        const long long offset =
            run == 0 ? 0 : static_cast<long long>((2 * Wide{step} * rise + run) / (2 * Wide{run}));
        const long long minor = minor1 + direction * offset;
        if (minor < 0 || minor > minorLimit) {
            // The minor coordinate only moves one way, so once it has left it stays out.
            if ((direction > 0) == (minor > minorLimit)) {
                break;
            }
            continue;
        }
        changed |= steep ? setPixel(static_cast<int>(minor), static_cast<int>(major), colour)
                         : setPixel(static_cast<int>(major), static_cast<int>(minor), colour);
    }
    // A stroke record is a rectangle of edges, so only horizontal and vertical lines can be kept
    // as one; a slanted line exists as pixels alone. The record holds the unclipped end points.
    if (x1 == x2 || y1 == y2) {
        addStroke({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), false},
                  colour);
    }
    if (changed) {
        ++revision_;
    }
}

void DisplaySurface::drawBox(int x, int y, int dx, int dy, int colour) {
    const Span across = spanOf(x, dx);
    const Span down = spanOf(y, dy);
    bool changed = false;
    // Each edge is clipped by itself, so a side that lies off the screen is left out rather than
    // drawn along the screen's border. Both ends are included: a dx of 10 covers 11 columns.
    changed |= fillClipped({across.from, across.to}, {down.from, down.from}, colour);
    changed |= fillClipped({across.from, across.to}, {down.to, down.to}, colour);
    changed |= fillClipped({across.from, across.from}, {down.from, down.to}, colour);
    changed |= fillClipped({across.to, across.to}, {down.from, down.to}, colour);
    addStroke({across.from, down.from, across.to, down.to, true}, colour);
    if (changed) {
        ++revision_;
    }
}

void DisplaySurface::fillBox(int x, int y, int dx, int dy, int colour) {
    const Span across = spanOf(x, dx);
    const Span down = spanOf(y, dy);
    // Records wholly under the fill are dropped because their pixels are about to be overwritten;
    // one that sticks out is kept. The rectangle is unclipped, as the strokes are.
    forgetInside(across.from, down.from, across.to, down.to);
    if (fillClipped(across, down, colour)) {
        ++revision_;
    }
}

// Combines the image with the picture by exclusive or, so set bits flip pixels and clear bits
// leave them. Returns false, with nothing drawn or recorded, when the image does not fit on the
// screen or rowBytes is too short for it.
bool DisplaySurface::putImage(int x, int y, int imageWidth, int imageHeight,
                              std::span<const std::uint8_t> rowBytes) {
    // The corner must be on the screen as well as the last pixel, so that an empty image
    // cannot pass with its corner off the screen.
    if (x < 0 || y < 0 || x >= width || y >= height || imageWidth < 0 || imageHeight < 0 ||
        static_cast<long long>(x) + imageWidth > width ||
        static_cast<long long>(y) + imageHeight > height) {
        return false;
    }
    // Rows start on a byte boundary: a width of 10 takes 2 bytes per row.
    const std::size_t bytesPerRow = (static_cast<std::size_t>(imageWidth) + 7) / 8;
    if (rowBytes.size() < bytesPerRow * static_cast<std::size_t>(imageHeight)) {
        return false;
    }
    bool changed = false;
    for (int row = 0; row < imageHeight; ++row) {
        const std::uint8_t* bytes = rowBytes.data() + row * bytesPerRow;
        std::uint8_t* line = pixels_.data() + (y + row) * width + x;
        for (int column = 0; column < imageWidth; ++column) {
            // The leftmost pixel is the high bit of the first byte; column 9 is bit 6 of byte 1.
            if ((bytes[column / 8] >> (7 - column % 8)) & 1) {
                line[column] ^= 1;
                changed = true;
            }
        }
    }
    // Copies just the bytes that the image uses, so surplus input does not make two equal puts
    // look different.
    ImagePut put{x, y, imageWidth, imageHeight,
                 std::vector<std::uint8_t>(
                     rowBytes.begin(),
                     rowBytes.begin() + static_cast<std::ptrdiff_t>(bytesPerRow * imageHeight))};
    // The second of two equal puts at one place restores what was there: neither shows.
    if (const auto same = std::find(images_.rbegin(), images_.rend(), put);
        same != images_.rend()) {
        // A reverse iterator's base() points one element further on, so it takes std::next first
        // to reach the element that was found.
        images_.erase(std::next(same).base());
    } else {
        if (images_.size() >= mostImages) {
            images_.erase(images_.begin());
        }
        images_.push_back(std::move(put));
    }
    if (changed) {
        ++revision_;
    }
    return true;
}

// Here 13 only returns to column 1 and 10 only moves down, keeping the column. Apart from these
// and the bell, every code is painted as a glyph, and text is not moved to a new line as a whole.
void DisplaySurface::writeConsole(std::string_view bytes) {
    for (const char c : bytes) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code == 13) {
            cursorColumn_ = 1;
        } else if (code == 10) {
            if (cursorRow_ >= textWindowRows) {
                scrollTextWindow();
                cursorRow_ = textWindowRows;
            } else {
                ++cursorRow_;
            }
        } else if (code == 7) {
            ringBell();
        } else {
            writeOrdinary(code);
        }
    }
}

void DisplaySurface::lineEnd() {
    // Also holds for row 30: a line end there scrolls the window and puts the cursor in row 29.
    if (cursorRow_ >= textWindowRows) {
        scrollTextWindow();
        cursorRow_ = textWindowRows;
    } else {
        ++cursorRow_;
    }
    cursorColumn_ = 1;
}

void DisplaySurface::writeOrdinary(std::uint8_t code) {
    // Carries out the line end that was put off when the last column was filled.
    if (cursorColumn_ == pendingColumn) {
        lineEnd();
    }
    paintCell(code);
    ++cursorColumn_;
}

void DisplaySurface::paintCell(std::uint8_t code) {
    const auto& glyph = glyphRows(code);
    const int left = (cursorColumn_ - 1) * cellWidth;
    const int top = (cursorRow_ - 1) * cellHeight;
    int& cell = cellCodes_[(cursorRow_ - 1) * columns + cursorColumn_ - 1];
    // A new code counts as a change even when the pixels stay the same, as with a space written on
    // an empty cell.
    bool changed = cell != code;
    cell = code;
    for (int row = 0; row < cellHeight; ++row) {
        std::uint8_t* line = pixels_.data() + (top + row) * width + left;
        for (int column = 0; column < cellWidth; ++column) {
            // Clear glyph bits are written too, so a character replaces whatever was drawn in its
            // cell.
            const std::uint8_t bit = (glyph[row] >> (7 - column)) & 1;
            changed |= line[column] != bit;
            line[column] = bit;
        }
    }
    if (changed) {
        ++revision_;
    }
}

bool DisplaySurface::setPixel(int x, int y, int colour) {
    if (x < 0 || x >= width || y < 0 || y >= height) {
        return false;
    }
    std::uint8_t& pixel = pixels_[y * width + x];
    const auto value = static_cast<std::uint8_t>(colour != 0);
    const bool changed = pixel != value;
    pixel = value;
    return changed;
}

// Orders the two ends so that a negative size works: corner 10 with size -4 gives 6 to 10. Both
// ends belong to the span, and the sum is made in 64 bits so that it cannot overflow int.
DisplaySurface::Span DisplaySurface::spanOf(int corner, int size) {
    const long long other = static_cast<long long>(corner) + size;
    return {std::min<long long>(corner, other), std::max<long long>(corner, other)};
}

bool DisplaySurface::fillClipped(Span across, Span down, int colour) {
    // A span wholly off the screen ends up with its start beyond its end, so the loops below do
    // nothing.
    const long long left = std::max(across.from, 0LL);
    const long long right = std::min<long long>(across.to, width - 1);
    const long long top = std::max(down.from, 0LL);
    const long long bottom = std::min<long long>(down.to, height - 1);
    const auto value = static_cast<std::uint8_t>(colour != 0);
    bool changed = false;
    for (long long y = top; y <= bottom; ++y) {
        for (long long x = left; x <= right; ++x) {
            std::uint8_t& pixel = pixels_[y * width + x];
            changed |= pixel != value;
            pixel = value;
        }
    }
    return changed;
}

void DisplaySurface::scrollTextWindow() {
    constexpr int windowBottom = textWindowRows * cellHeight;  // first pixel row of row 30
    // The ranges overlap, which std::copy allows because the destination begins before the source.
    std::copy(pixels_.begin() + cellHeight * width, pixels_.begin() + windowBottom * width,
              pixels_.begin());
    std::fill(pixels_.begin() + (windowBottom - cellHeight) * width,
              pixels_.begin() + windowBottom * width, 0);
    std::copy(cellCodes_.begin() + columns, cellCodes_.begin() + textWindowRows * columns,
              cellCodes_.begin());
    std::fill(cellCodes_.begin() + (textWindowRows - 1) * columns,
              cellCodes_.begin() + textWindowRows * columns, noCode);
    // Records wholly inside the moving rows go up with their pixels; the ones in row 30 stay;
    // any other has lost part of its pixels and is forgotten.
    const long long windowTop = cellHeight;
    const long long windowLast = windowBottom - 1;
    // Row 30 is tested first, since its records would fail the second test and be lost. Records
    // touching row 1 fail it as well, because that row is scrolled away.
    std::erase_if(images_, [&](ImagePut& image) {
        if (within(image, 0, windowBottom, width - 1, height - 1)) {
            return false;
        }
        if (!within(image, 0, windowTop, width - 1, windowLast)) {
            return true;
        }
        image.y -= cellHeight;
        return false;
    });
    std::erase_if(strokes_, [&](Stroke& stroke) {
        // Strokes are recorded unclipped and may run past the sides or the bottom, so only the
        // window's top and bottom edges decide; images always lie on the screen.
        if (within(stroke, LLONG_MIN, windowBottom, LLONG_MAX, LLONG_MAX)) {
            return false;
        }
        if (!within(stroke, LLONG_MIN, windowTop, LLONG_MAX, windowLast)) {
            return true;
        }
        stroke.top -= cellHeight;
        stroke.bottom -= cellHeight;
        return false;
    });
    ++revision_;
}

void DisplaySurface::clearTextWindow() {
    // The open limits also catch strokes that reach off the top or the sides. A record that
    // extends into row 30 is kept.
    forgetInside(LLONG_MIN, LLONG_MIN, LLONG_MAX, textWindowRows * cellHeight - 1);
    std::fill(pixels_.begin(), pixels_.begin() + textWindowRows * cellHeight * width, 0);
    std::fill(cellCodes_.begin(), cellCodes_.begin() + textWindowRows * columns, noCode);
    ++revision_;
}

void DisplaySurface::forgetInside(long long left, long long top, long long right,
                                  long long bottom) {
    std::erase_if(images_,
                  [&](const ImagePut& image) { return within(image, left, top, right, bottom); });
    std::erase_if(strokes_,
                  [&](const Stroke& stroke) { return within(stroke, left, top, right, bottom); });
}

void DisplaySurface::addStroke(const Stroke& stroke, int colour) {
    // Removing an equal stroke first keeps one record of it, placed as the newest. With colour 0
    // the removal is all that happens, so drawing over a stroke in the background colour erases
    // its record.
    std::erase(strokes_, stroke);
    if (colour != 0) {
        if (strokes_.size() >= mostStrokes) {
            strokes_.erase(strokes_.begin());
        }
        strokes_.push_back(stroke);
    }
}

void DisplaySurface::ringBell() {
    // The callback is optional; without one the bell is silent.
    if (bell_) {
        bell_();
    }
}

}  // namespace kitvu
