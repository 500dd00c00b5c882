/*
 * Turns the pixels of a surface into terminal cells and sends the rows whose look changed as
 * escape sequences. frame() asks changedRows() which rows may look different, workOut() settles
 * their cells, and note() keeps the surface's state for the next comparison. A cell becomes a
 * character when the recorded text, glyph images and strokes account for its pixels, or when it is
 * the exact inverse of its text; otherwise quadrant blocks imitate it. The records are first
 * gathered into a Shadow, which the row by row work only reads. While valid_ is false, every row
 * counts as changed and is written again.
 */
#include "platform/terminal/terminal_cells.h"

#include "codes/character_width.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "codes/cp437.h"
#include "codes/quadrant_blocks.h"
#include "codes/utf8.h"

namespace kitvu {

namespace {

constexpr int rows = DisplaySurface::rows;
constexpr int columns = DisplaySurface::columns;
constexpr int cellWidth = DisplaySurface::cellWidth;
constexpr int cellHeight = DisplaySurface::cellHeight;
constexpr int screenWidth = DisplaySurface::width;
constexpr int screenHeight = DisplaySurface::height;

// The shapes of the quadrant blocks in ASCII, for terminals whose character set is not UTF-8.
constexpr char asciiQuadrants[16] = {
    ' ', '\'', '\'', '"', '.', ':', '/', '#', '.', '\\', ':', '#', '_', '#', '#', '#',
};
constexpr char32_t horizontalLine = U'\u2500';

// Codes 0, 32 and 255 all become the plain space, so that swapping one blank for another does not
// make frame() write the row again.
char32_t characterOf(int code) {
    if (code == 0 || code == 32 || code == 255) {
        return U' ';
    }
    return cp437ToUnicode[static_cast<std::size_t>(code)];
}

// Eight pixels of 0 or 1, one byte each, as one byte: the product sums pixel i into bit 7 - i
// of its top byte, without carries.
std::uint8_t gatherEight(const std::uint8_t* pixels) {
    // Pixel i must land in byte i counted from the low end; with the other byte order the result
    // would come out mirrored.
    static_assert(std::endian::native == std::endian::little);
    std::uint64_t eight = 0;
    std::memcpy(&eight, pixels, 8);
    // The mask keeps the lowest bit of each pixel. Pixels 1 0 0 0 0 0 0 1 give 0x81.
    return static_cast<std::uint8_t>(((eight & 0x0101010101010101ULL) * 0x8040201008040201ULL) >>
                                     56);
}

using CellRows = std::array<std::uint8_t, DisplaySurface::cellHeight>;

// Row and column count from 1 here, unlike in most helpers below: row 2, column 3 starts at pixel
// x 16, y 16.
CellRows cellRows(const DisplaySurface& surface, int row, int column) {
    CellRows rows{};
    const int left = (column - 1) * DisplaySurface::cellWidth;
    const int top = (row - 1) * DisplaySurface::cellHeight;
    for (int y = 0; y < DisplaySurface::cellHeight; ++y) {
        rows[static_cast<std::size_t>(y)] =
            gatherEight(surface.pixels().data() + (top + y) * DisplaySurface::width + left);
    }
    return rows;
}

// The result has bit 1 for the upper left quadrant, 2 for the upper right, 4 for the lower left
// and 8 for the lower right; it indexes both quadrantBlocks and asciiQuadrants.
int quadrantsOf(const CellRows& rows) {
    // A quadrant is 4 x 8 pixels; the nearest block inks it when at least half of it is inked.
    int counts[4] = {};
    // A bit survives the AND over all pixel rows only when its column is inked from top to bottom.
    std::uint8_t fullColumns = 0xff;
    int lines = 0;
    for (int y = 0; y < DisplaySurface::cellHeight; ++y) {
        const std::uint8_t bits = rows[static_cast<std::size_t>(y)];
        const int half = y < DisplaySurface::cellHeight / 2 ? 0 : 2;
        counts[half] += std::popcount(static_cast<unsigned>(bits >> 4));
        counts[half + 1] += std::popcount(static_cast<unsigned>(bits & 0x0f));
        fullColumns &= bits;
        // A full pixel row inks both quadrants of its half whatever their counts: a line one pixel
        // thick has only 4 of the 32 pixels in each and would otherwise vanish.
        if (bits == 0xff) {
            lines |= half == 0 ? 1 | 2 : 4 | 8;
        }
    }
    // In the same way a full column inks the upper and the lower quadrant on its side.
    if (fullColumns & 0xf0) {
        lines |= 1 | 4;
    }
    if (fullColumns & 0x0f) {
        lines |= 2 | 8;
    }
    int inked = lines;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        // 16 of the 32 pixels are enough, 15 are not.
        if (counts[quadrant] * 2 >= 4 * 8) {
            inked |= 1 << quadrant;
        }
    }
    return inked;
}

// One byte per pixel row of a cell, bit 7 leftmost, for every cell of the screen: index
// y * columns + cell column (0-based).
using CellBits = std::vector<std::uint8_t>;

CellBits emptyBits() {
    return CellBits(static_cast<std::size_t>(screenHeight) * columns, 0);
}

// Points off the screen are dropped, since strokes may reach beyond it. Pixel x 10 is bit 0x20 of
// the byte for cell column 1.
void setBit(CellBits& bits, long long x, long long y) {
    if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight) {
        bits[static_cast<std::size_t>(y * columns + x / cellWidth)] |=
            static_cast<std::uint8_t>(0x80 >> (x % cellWidth));
    }
}

// Both ends are included. They are cut to the screen before the loops, so that a stroke with
// far-off ends costs no more than one screenful; ends in the wrong order set nothing.
void setSpan(CellBits& bits, long long left, long long top, long long right, long long bottom) {
    for (long long y = std::max(top, 0LL); y <= std::min<long long>(bottom, screenHeight - 1);
         ++y) {
        for (long long x = std::max(left, 0LL); x <= std::min<long long>(right, screenWidth - 1);
             ++x) {
            setBit(bits, x, y);
        }
    }
}

// Row `row` of a 16 x 16 image as 16 bits, the leftmost pixel highest.
std::uint32_t glyphRowBits(const DisplaySurface::ImagePut& image, int row) {
    const auto at = static_cast<std::size_t>(2 * row);
    return static_cast<std::uint32_t>(image.rows[at]) << 8 | image.rows[at + 1];
}

// The 16 pixels from (x, y) on, which lie on the screen, the leftmost highest.
std::uint32_t pixelBits16(const DisplaySurface& surface, int x, int y) {
    const std::uint8_t* from = surface.pixels().data() + y * screenWidth + x;
    return static_cast<std::uint32_t>(gatherEight(from)) << 8 | gatherEight(from + 8);
}

// The same 16 pixels of a mask.
std::uint32_t maskBits16(const CellBits& bits, int x, int y) {
    const std::size_t at = static_cast<std::size_t>(y * columns + x / cellWidth);
    // The 16 pixels can straddle three cells, so three bytes are joined to 24 bits and shifted
    // down. With x % 8 = 3 the shift is 5, which leaves the pixels 3 to 18 of the 24.
    std::uint32_t three =
        static_cast<std::uint32_t>(bits[at]) << 16 | static_cast<std::uint32_t>(bits[at + 1]) << 8;
    // At the right edge the byte after the last cell belongs to the next pixel row. Leaving it out
    // loses nothing: 16 pixels that end at the edge there start on a cell boundary and need two
    // bytes.
    if (x / cellWidth + 2 < columns) {
        three |= bits[at + 2];
    }
    return (three >> (cellWidth - x % cellWidth)) & 0xFFFF;
}

// The reverse of maskBits16, with the same shift and the same care at the right edge. Bits already
// set stay set, so several images can share a mask.
void orBits16(CellBits& bits, int x, int y, std::uint32_t row) {
    const std::size_t at = static_cast<std::size_t>(y * columns + x / cellWidth);
    const std::uint32_t three = row << (cellWidth - x % cellWidth);
    bits[at] |= static_cast<std::uint8_t>(three >> 16);
    bits[at + 1] |= static_cast<std::uint8_t>(three >> 8);
    if (x / cellWidth + 2 < columns) {
        bits[at + 2] |= static_cast<std::uint8_t>(three);
    }
}

// Cells (0-based) whose centre lies strictly inside an outline: where its reverse video goes.
struct CellRange {
    // Both ends are included, and the starting values make a fresh range empty.
    int firstRow = 0;
    int lastRow = -1;
    int firstColumn = 0;
    int lastColumn = -1;
    bool empty() const { return lastRow < firstRow || lastColumn < firstColumn; }
    bool holds(int row, int column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
};

CellRange interiorOf(const DisplaySurface::Stroke& outline) {
    // The centre of cell k lies at 8 k + 3.5 across and 16 j + 7.5 down.
    auto first = [](long long from, int size) {
        // Rounds up to the first centre beyond the edge: from 3 gives cell 0, whose centre is 3.5,
        // and from 4 gives cell 1. The clamp to 1000 keeps far-off edges within an int.
        return static_cast<int>(std::clamp<long long>((from - size / 2 + size) / size, 0, 1000));
    };
    auto last = [](long long to, int size) {
        // The sign is tested before the division, which rounds towards zero and would turn -1 / 8
        // into cell 0. An outline from x 4 to x 12 holds just column 1, with its centre at 11.5.
        const long long value = to - size / 2;
        return static_cast<int>(value < 0 ? -1 : std::min<long long>(value / size, 1000));
    };
    CellRange range{first(outline.top, cellHeight), last(outline.bottom, cellHeight),
                    first(outline.left, cellWidth), last(outline.right, cellWidth)};
    // Only the far ends are cut to the screen. An outline wholly to the right of it or below it
    // keeps a first cell beyond the last, which makes the range empty.
    range.lastRow = std::min(range.lastRow, rows - 1);
    range.lastColumn = std::min(range.lastColumn, columns - 1);
    return range;
}

// Every pixel of the outline that lies on the screen is inked.
bool outlineShows(const DisplaySurface& surface, const DisplaySurface::Stroke& outline) {
    // Points off the screen count as inked, so an outline that is partly outside is judged by the
    // part that can be seen.
    auto inked = [&](long long x, long long y) {
        return x < 0 || y < 0 || x >= screenWidth || y >= screenHeight ||
               surface.pixel(static_cast<int>(x), static_cast<int>(y)) != 0;
    };
    // The walk goes at most one pixel beyond each side of the screen; the points left out would
    // count as inked anyway.
    const long long left = std::max(outline.left, -1LL);
    const long long right = std::min<long long>(outline.right, screenWidth);
    const long long top = std::max(outline.top, -1LL);
    const long long bottom = std::min<long long>(outline.bottom, screenHeight);
    for (long long x = left; x <= right; ++x) {
        if (!inked(x, outline.top) || !inked(x, outline.bottom)) {
            return false;
        }
    }
    for (long long y = top; y <= bottom; ++y) {
        if (!inked(outline.left, y) || !inked(outline.right, y)) {
            return false;
        }
    }
    return true;
}

// What the records explain of the screen, worked out once per frame.
struct Shadow {
    CellBits lineInk = emptyBits();    // pixels that a horizontal or vertical line may ink
    CellBits strokeInk = emptyBits();  // ... that any recorded stroke may ink
    CellBits glyphInk = emptyBits();   // the inked pixels of the known glyphs that show whole
    CellBits imageInk = emptyBits();   // ... of every image that shows whole, known or not
    std::vector<CellRange> interiors;  // inside the outlines that show
    struct Owner {
        char32_t character = 0;
        bool left = false;
    };
    // Indexed by row * columns + column, from 0. Character 0 means that no known glyph is shown
    // there; the two cells of a glyph carry the same character, and left is set in the first.
    std::array<Owner, rows * columns> owners{};
};

// Points into surface.images(), so it must not outlive a change of that list; it is used only
// within shadowOf.
struct KnownImage {
    const DisplaySurface::ImagePut* image;
    char32_t character;
};

// Only the images near the rows worked out matter: those within a row of them can reach into
// them or overlap a glyph that does.
Shadow shadowOf(const DisplaySurface& surface, const CellOptions& options,
                const std::array<bool, rows>& wanted) {
    Shadow shadow;
    // The strokes come before the images, because the test of an image below needs the finished
    // strokeInk.
    for (const DisplaySurface::Stroke& stroke : surface.strokes()) {
        if (!stroke.outline) {
            setSpan(shadow.lineInk, stroke.left, stroke.top, stroke.right, stroke.bottom);
            setSpan(shadow.strokeInk, stroke.left, stroke.top, stroke.right, stroke.bottom);
            continue;
        }
        // An outline too small to hold a cell could only be shown as its pixels.
        const CellRange interior = interiorOf(stroke);
        if (interior.empty()) {
            continue;
        }
        setSpan(shadow.strokeInk, stroke.left, stroke.top, stroke.right, stroke.top);
        setSpan(shadow.strokeInk, stroke.left, stroke.bottom, stroke.right, stroke.bottom);
        setSpan(shadow.strokeInk, stroke.left, stroke.top, stroke.left, stroke.bottom);
        setSpan(shadow.strokeInk, stroke.right, stroke.top, stroke.right, stroke.bottom);
        // An outline that is partly painted over still excuses the ink of its remaining pixels
        // through strokeInk, but no longer reverses the cells inside it.
        if (outlineShows(surface, stroke)) {
            shadow.interiors.push_back(interior);
        }
    }
    // Without a way to recognise glyphs, glyphInk, imageInk and owners stay empty.
    if (!options.glyphCharacter) {
        return shadow;
    }

    // Glyph images whose pixels show exactly as put (a stroke may cross their blank pixels).
    std::vector<KnownImage> known;
    // An image at y 40 touches rows 2 and 3, so it matters when any of the rows 1 to 4 is wanted.
    auto near = [&](const DisplaySurface::ImagePut& image) {
        const int first = std::max(image.y / cellHeight - 1, 0);
        const int last = std::min((image.y + image.height - 1) / cellHeight + 1, rows - 1);
        for (int row = first; row <= last; ++row) {
            if (wanted[static_cast<std::size_t>(row)]) {
                return true;
            }
        }
        return false;
    };
    for (const DisplaySurface::ImagePut& image : surface.images()) {
        // The size test must come before the call below, which views the bytes as exactly 32.
        if (image.width != 16 || image.height != 16 || image.rows.size() != 32 || !near(image)) {
            continue;
        }
        const char32_t character =
            options.glyphCharacter(std::span<const std::uint8_t, 32>(image.rows.data(), 32));
        bool whole = true;
        for (int row = 0; row < 16 && whole; ++row) {
            const int y = image.y + row;
            const std::uint32_t bits = glyphRowBits(image, row);
            const std::uint32_t pixels = pixelBits16(surface, image.x, y);
            const std::uint32_t strokes = maskBits16(shadow.strokeInk, image.x, y);
            // No ink of the image may be missing, and extra ink must lie where a stroke may be. An
            // image row of 0xF000 that shows as 0xF00F passes only if strokes cover 0x000F.
            whole = (bits & ~pixels) == 0 && (pixels & ~bits & ~strokes) == 0;
        }
        if (!whole) {
            continue;
        }
        for (int row = 0; row < 16; ++row) {
            // Unknown images are noted here too, so that their edge does not spoil the cell of a
            // known glyph beside them.
            orBits16(shadow.imageInk, image.x, image.y + row, glyphRowBits(image, row));
        }
        if (character != 0) {
            known.push_back({&image, character});
        }
    }
    // Glyphs that overlap another cannot be told apart: they show as their pixels.
    std::vector<bool> overlapping(known.size(), false);
    for (std::size_t i = 0; i < known.size(); ++i) {
        for (std::size_t j = i + 1; j < known.size(); ++j) {
            const auto& a = *known[i].image;
            const auto& b = *known[j].image;
            // Images that only touch do not overlap: one at x 0 and one at x 16 both stay glyphs.
            if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                b.y < a.y + a.height) {
                overlapping[i] = overlapping[j] = true;
            }
        }
    }
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (overlapping[i]) {
            continue;
        }
        const auto& image = *known[i].image;
        for (int row = 0; row < 16; ++row) {
            orBits16(shadow.glyphInk, image.x, image.y + row, glyphRowBits(image, row));
        }
        // The two cells that hold most of the glyph.
        const int cellColumn = (image.x + cellWidth / 2) / cellWidth;
        // Rounds to the nearest cell: x 12 gives column 2, y 39 gives row 2 and y 40 row 3. Glyphs
        // that do not overlap are at least 16 pixels apart in one direction, so no two of them
        // claim the same cell.
        const int cellRow = (image.y + cellHeight / 2) / cellHeight;
        // The right half must lie in the same row, which also lets workOutRow use column + 1
        // without a check.
        if (cellColumn + 1 < columns && cellRow < rows) {
            const std::size_t at = static_cast<std::size_t>(cellRow * columns + cellColumn);
            shadow.owners[at] = {known[i].character, true};
            shadow.owners[at + 1] = {known[i].character, false};
        }
    }
    return shadow;
}

// The cell's pixels are what its text, the known glyphs and the strokes account for: no ink
// beyond them, and nothing missing of the text and the glyphs. The cells of a known glyph also
// take the edge of a neighbouring image that shows whole, known or not.
bool explained(const CellRows& pixels, const CellRows& text, const Shadow& shadow, int row,
               int column, bool glyphCell) {
    for (int y = 0; y < cellHeight; ++y) {
        const std::size_t at = static_cast<std::size_t>((row * cellHeight + y) * columns + column);
        // Expected pixels must be inked, while strokes and neighbouring images merely may be. A
        // text row of 0x18 that shows as 0x1F passes only if those cover 0x07.
        const std::uint8_t expected =
            static_cast<std::uint8_t>(text[static_cast<std::size_t>(y)] | shadow.glyphInk[at]);
        const std::uint8_t allowed = static_cast<std::uint8_t>(
            expected | shadow.strokeInk[at] | (glyphCell ? shadow.imageInk[at] : 0));
        const std::uint8_t pixel = pixels[static_cast<std::size_t>(y)];
        if ((pixel & ~allowed) != 0 || (expected & ~pixel) != 0) {
            return false;
        }
    }
    return true;
}

// The masks tell where a line may ink, not that it still shows, so a pixel must be set in both.
bool crossedByLine(const CellRows& pixels, const Shadow& shadow, int row, int column) {
    for (int y = 0; y < cellHeight; ++y) {
        const std::size_t at = static_cast<std::size_t>((row * cellHeight + y) * columns + column);
        if ((pixels[static_cast<std::size_t>(y)] & shadow.lineInk[at]) != 0) {
            return true;
        }
    }
    return false;
}

// Lines and arrows have a sign of their own; all else, accented letters included, is imitated from
// the pixels. An inked upper half, quadrants 1 | 2, gives a double quote.
char asciiFor(char32_t c, const CellRows& pixels) {
    switch (c) {
        case horizontalLine:
            return '-';
        case U'\u2190':
            return '<';
        case U'\u2192':
            return '>';
        case U'\u2191':
            return '^';
        case U'\u2193':
            return 'v';
        default:
            return asciiQuadrants[quadrantsOf(pixels)];
    }
}

// Works in three passes: each cell by itself, then the pairs of cells that show a glyph, then the
// replacement by ASCII. The pairs need fits for both halves, and the last pass must see the final
// characters.
void workOutRow(const DisplaySurface& surface, const CellOptions& options, const Shadow& shadow,
                int row, CellLook* looks) {
    constexpr CellRows noText{};
    std::array<CellRows, columns> pixels;
    std::array<bool, columns> fits{};
    std::array<bool, columns> interior{};
    for (int column = 0; column < columns; ++column) {
        pixels[static_cast<std::size_t>(column)] = cellRows(surface, row + 1, column + 1);
        for (const CellRange& range : shadow.interiors) {
            // Lying in several outlines reverses a cell once, not back and forth.
            interior[static_cast<std::size_t>(column)] |= range.holds(row, column);
        }
    }
    for (int column = 0; column < columns; ++column) {
        const auto k = static_cast<std::size_t>(column);
        const int code = surface.cellCode(row + 1, column + 1);
        const CellRows& text = code == DisplaySurface::noCode
                                   ? noText
                                   : DisplaySurface::glyphRows(static_cast<std::uint8_t>(code));
        const Shadow::Owner& owner =
            shadow.owners[static_cast<std::size_t>(row * columns + column)];
        fits[k] = explained(pixels[k], text, shadow, row, column, owner.character != 0);
        // The blocks are the answer when nothing below applies. They are not reversed, since they
        // are made from the pixels as they show.
        CellLook look{quadrantBlocks[static_cast<std::size_t>(quadrantsOf(pixels[k]))], false};
        if (owner.character != 0) {
            // Decided with the left half, once both halves are known.
            look = {owner.character, interior[k]};
        } else if (fits[k] && code != DisplaySurface::noCode) {
            look = {characterOf(code), interior[k]};
        } else if (code != DisplaySurface::noCode &&
                   std::equal(pixels[k].begin(), pixels[k].end(), text.begin(),
                              [](std::uint8_t p, std::uint8_t t) {
                                  // The cast matters: ~t is an int with its high bits set and
                                  // would never equal p.
                                  return p == static_cast<std::uint8_t>(~t);
                              })) {
            // An inverted cell inside an outline is reversed twice, and so shows normally.
            look = {characterOf(code), !interior[k]};
        } else if (fits[k]) {
            // Without a text code, the ink that fits comes from strokes or from the edge of a
            // glyph shown in other cells; such an edge alone leaves a blank.
            look = {crossedByLine(pixels[k], shadow, row, column) ? horizontalLine : U' ',
                    interior[k]};
        }
        looks[k] = look;
    }
    for (int column = 0; column < columns; ++column) {
        const auto k = static_cast<std::size_t>(column);
        const Shadow::Owner& owner =
            shadow.owners[static_cast<std::size_t>(row * columns + column)];
        if (owner.character == 0 || !owner.left) {
            continue;
        }
        // A glyph needs both of its cells: if one half holds ink that nothing explains, both fall
        // back to blocks.
        if (fits[k] && fits[k + 1] && !options.asciiOnly) {
            looks[k] = {owner.character, interior[k]};
            // Character 0 marks the right half, which frame() skips. It takes the reversal of the
            // left half, since the terminal draws the two as one character.
            looks[k + 1] = {0, interior[k]};
        } else {
            looks[k] = {quadrantBlocks[static_cast<std::size_t>(quadrantsOf(pixels[k]))], false};
            looks[k + 1] = {quadrantBlocks[static_cast<std::size_t>(quadrantsOf(pixels[k + 1]))],
                            false};
        }
    }
    if (options.asciiOnly) {
        for (int column = 0; column < columns; ++column) {
            const auto k = static_cast<std::size_t>(column);
            if (looks[k].character >= 0x80) {
                // Blocks made from the pixels already carry any inversion, so reverse video is
                // kept only inside an outline, for a line or a cell that fits.
                const bool line = looks[k].character == horizontalLine;
                looks[k] = {static_cast<char32_t>(asciiFor(looks[k].character, pixels[k])),
                            interior[k] && (line || fits[k])};
            }
        }
    }
}

// Rows that are not wanted keep what the caller put into looks; frame() relies on this and passes
// in the looks already shown.
void workOut(const DisplaySurface& surface, const CellOptions& options,
             const std::array<bool, rows>& wanted, CellLooks& looks) {
    const Shadow shadow = shadowOf(surface, options, wanted);
    for (int row = 0; row < rows; ++row) {
        if (wanted[static_cast<std::size_t>(row)]) {
            workOutRow(surface, options, shadow, row, looks.data() + row * columns);
        }
    }
}

// The rows (0-based) that a record's pixels reach, widened by one on each side: a glyph is
// shown in one of the two rows it touches and checked in both.
void markRows(std::array<bool, rows>& marks, long long top, long long bottom) {
    // Pixels 40 to 55 touch rows 2 and 3 and so mark rows 1 to 4. A record far above or below the
    // screen marks none.
    const long long first = std::max(top / cellHeight - 1, 0LL);
    const long long last = std::min(bottom / cellHeight + 1, static_cast<long long>(rows - 1));
    for (long long row = first; row <= last; ++row) {
        marks[static_cast<std::size_t>(row)] = true;
    }
}

template <typename Record>
bool holds(const std::vector<Record>& records, const Record& record) {
    return std::find(records.begin(), records.end(), record) != records.end();
}

}  // namespace

bool alwaysDoubleWidth(char32_t c) {
    return doubleWidth(c);
}

CellLooks terminalCellLooks(const DisplaySurface& surface, const CellOptions& options) {
    CellLooks looks{};
    std::array<bool, rows> all;
    all.fill(true);
    workOut(surface, options, all, looks);
    return looks;
}

// Row and column count from 1. The whole screen is worked out for this one cell, so take
// terminalCellLooks to read many.
CellLook terminalCellLook(const DisplaySurface& surface, int row, int column,
                          const CellOptions& options) {
    return terminalCellLooks(surface,
                             options)[static_cast<std::size_t>((row - 1) * columns + column - 1)];
}

void TerminalCellRenderer::setOptions(CellOptions options) {
    options_ = std::move(options);
    // New options can change the look of unchanged pixels, which changedRows() could not notice.
    valid_ = false;
}

void TerminalCellRenderer::setTerminal(int rows, int columns, CellSize) {
    // A size of zero or less counts as that of the surface.
    rows = rows > 0 ? rows : DisplaySurface::rows;
    columns = columns > 0 ? columns : DisplaySurface::columns;
    // A repeated report of the same size must not cause a full redraw.
    if (rows == terminalRows_ && columns == terminalColumns_) {
        return;
    }
    terminalRows_ = rows;
    terminalColumns_ = columns;
    rows_ = std::min(rows, static_cast<int>(DisplaySurface::rows));
    columns_ = std::min(columns, static_cast<int>(DisplaySurface::columns));
    // Centres the picture: 100 terminal columns for 80 leave an offset of 10. On a smaller
    // terminal the offset is 0 and the right or lower part is cut off.
    rowOffset_ = (rows - rows_) / 2;
    columnOffset_ = (columns - columns_) / 2;
    valid_ = false;
}

bool TerminalCellRenderer::fits() const {
    return terminalRows_ >= DisplaySurface::rows && terminalColumns_ >= DisplaySurface::columns;
}

// Takes a terminal position counted from 1 and gives the pixel in the middle of that cell. With a
// column offset of 10, terminal column 11 leads to x 4; the margins lead nowhere.
std::optional<SurfacePoint> TerminalCellRenderer::surfacePoint(int row, int column) const {
    const int r = row - rowOffset_;
    const int c = column - columnOffset_;
    if (r < 1 || r > rows_ || c < 1 || c > columns_) {
        return std::nullopt;
    }
    return SurfacePoint{(c - 1) * DisplaySurface::cellWidth + DisplaySurface::cellWidth / 2,
                        (r - 1) * DisplaySurface::cellHeight + DisplaySurface::cellHeight / 2};
}

std::array<bool, DisplaySurface::rows> TerminalCellRenderer::changedRows(
    const DisplaySurface& surface) const {
    std::array<bool, rows> changed{};
    if (!valid_) {
        changed.fill(true);
        return changed;
    }
    for (int row = 0; row < rows; ++row) {
        // Codes are compared even where the pixels are alike, since the same pixels with another
        // code can be shown as another character.
        bool same = !pixels_.differs(surface, row * cellHeight, cellHeight);
        for (int column = 0; column < columns && same; ++column) {
            same = surface.cellCode(row + 1, column + 1) ==
                   codes_[static_cast<std::size_t>(row * columns + column)];
        }
        if (!same) {
            markRows(changed, static_cast<long long>(row) * cellHeight,
                     static_cast<long long>(row) * cellHeight);
        }
    }
    // Records are compared apart from the pixels: a stroke can change how ink is read without
    // altering it. All rows between top and bottom are marked, because an outline reverses the
    // cells inside it.
    for (const auto& stroke : surface.strokes()) {
        if (!holds(strokes_, stroke)) {
            markRows(changed, stroke.top, stroke.bottom);
        }
    }
    // Strokes that are gone matter as much as new ones: their ink is no longer explained.
    for (const auto& stroke : strokes_) {
        if (!holds(surface.strokes(), stroke)) {
            markRows(changed, stroke.top, stroke.bottom);
        }
    }
    // Comparing the whole lists first spares the search of each image in the other list when
    // nothing changed.
    if (surface.images() != images_) {
        for (const auto& image : surface.images()) {
            if (!holds(images_, image)) {
                markRows(changed, image.y, image.y + image.height - 1);
            }
        }
        for (const auto& image : images_) {
            if (!holds(surface.images(), image)) {
                markRows(changed, image.y, image.y + image.height - 1);
            }
        }
    }
    return changed;
}

// Must run after changedRows(), which compares against what is stored here. Rows not marked
// already match and need no copy.
void TerminalCellRenderer::note(const DisplaySurface& surface,
                                const std::array<bool, DisplaySurface::rows>& changed) {
    for (int row = 0; row < rows; ++row) {
        if (!changed[static_cast<std::size_t>(row)]) {
            continue;
        }
        pixels_.note(surface, row * cellHeight, cellHeight);
        for (int column = 0; column < columns; ++column) {
            codes_[static_cast<std::size_t>(row * columns + column)] =
                surface.cellCode(row + 1, column + 1);
        }
    }
    pixels_.frameDone();
    if (images_ != surface.images()) {
        images_ = surface.images();
    }
    if (strokes_ != surface.strokes()) {
        strokes_ = surface.strokes();
    }
}

std::string TerminalCellRenderer::frame(const DisplaySurface& surface) {
    const std::array<bool, rows> changed = changedRows(surface);
    if (std::none_of(changed.begin(), changed.end(), [](bool c) { return c; })) {
        return {};
    }
    // Starting from the looks on the terminal makes the rows that are not worked out compare equal
    // below, so they are skipped.
    CellLooks looks = shown_;
    workOut(surface, options_, changed, looks);
    note(surface, changed);
    std::string out;
    bool reverse = false;
    for (int row = 1; row <= rows_; ++row) {
        const auto first = looks.begin() + (row - 1) * columns;
        const auto shownRow = shown_.begin() + (row - 1) * columns;
        // Each row has its full number of columns in looks, but only those the terminal can show
        // are compared and kept. After a change of size or options, shown_ says nothing of the
        // terminal, so the row is written regardless.
        if (valid_ && std::equal(first, first + columns_, shownRow)) {
            continue;
        }
        std::copy(first, first + columns_, shownRow);
        // Sent once, and only when some row is written. The leading 0 also ends a reverse video
        // left on by the last frame, which agrees with reverse starting as false.
        if (out.empty()) {
            out += "\x1b[0;97;40m";  // colour 1 white on colour 0 black
        }
        out += "\x1b[" + std::to_string(row + rowOffset_) + ";" +
               std::to_string(columnOffset_ + 1) + "H";
        for (int column = 1; column <= columns_; ++column) {
            CellLook look = first[column - 1];
            if (look.character == 0) {
                continue;  // the right half of a double-width character
            }
            const bool wide = column < columns_ && first[column].character == 0;
            // With 79 columns, a glyph at columns 79 and 80 has no room for its right half;
            // written there, it could wrap or spill over the edge.
            if (!wide && column < columns && first[column].character == 0) {
                look.character = U' ';  // the terminal ends before its right half
            }
            if (look.reverse != reverse) {
                reverse = look.reverse;
                out += reverse ? "\x1b[7m" : "\x1b[27m";
            }
            // At column 5 with an offset of 10 this writes two blanks from column 15, returns to
            // 15 for the character and goes on at 17, whatever width the terminal gave it.
            if (wide && !alwaysDoubleWidth(look.character)) {
                // A terminal may give it one cell or two: blank both, then come back.
                out += "  \x1b[" + std::to_string(column + columnOffset_) + "G";
                utf8::append(out, look.character);
                out += "\x1b[" + std::to_string(column + columnOffset_ + 2) + "G";
                continue;
            }
            utf8::append(out, look.character);
        }
    }
    // From here on shown_ counts as what the terminal displays, so the caller must write out the
    // whole string.
    valid_ = true;
    return out;
}

}  // namespace kitvu
