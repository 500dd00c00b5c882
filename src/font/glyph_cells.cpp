#include "font/glyph_cells.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kitvu {

namespace {

int rowBytes(int width) {
    return (width + 7) / 8;
}

// Enlarging by a whole factor up to this one spreads each byte through a table.
constexpr int spreadFactors = 8;

// Each byte's 8 pixels as 8 * factor pixels, each repeated `factor` times, the leftmost
// highest in the low 8 * factor bits.
using SpreadTable = std::array<std::uint64_t, 256>;
const SpreadTable& spreadTable(int factor) {
    static const std::array<SpreadTable, spreadFactors + 1> tables = [] {
        std::array<SpreadTable, spreadFactors + 1> made{};
        for (int f = 1; f <= spreadFactors; ++f) {
            const std::uint64_t run = (std::uint64_t{1} << f) - 1;
            for (unsigned byte = 0; byte < 256; ++byte) {
                std::uint64_t spread = 0;
                for (int bit = 7; bit >= 0; --bit) {
                    spread = spread << f | (((byte >> bit) & 1u) != 0 ? run : 0);
                }
                made[static_cast<std::size_t>(f)][byte] = spread;
            }
        }
        return made;
    }();
    return tables[static_cast<std::size_t>(factor)];
}

}  // namespace

int cellBaseline(int height) {
    return height - (height + 4) / 8;
}

GlyphBitmap blankCell(int width, int height) {
    GlyphBitmap cell;
    cell.width = static_cast<int16_t>(width);
    cell.height = static_cast<int16_t>(height);
    cell.rows.assign(static_cast<std::size_t>(rowBytes(width) * height), 0);
    return cell;
}

bool cellPixel(const GlyphBitmap& cell, int x, int y) {
    const std::uint8_t byte = cell.rows[static_cast<std::size_t>(y * rowBytes(cell.width) + x / 8)];
    return ((byte >> (7 - x % 8)) & 1) != 0;
}

void setCellPixel(GlyphBitmap& cell, int x, int y) {
    cell.rows[static_cast<std::size_t>(y * rowBytes(cell.width) + x / 8)] |=
        static_cast<std::uint8_t>(0x80 >> (x % 8));
}

GlyphBitmap placeGlyph(const std::uint8_t* ink, int inkWidth, int inkHeight, int pitch, int left,
                       int top, int advance, int height, int baseline) {
    GlyphBitmap cell = blankCell(std::max(advance, 0), height);
    const int firstRow = baseline - top;
    const int stride = rowBytes(cell.width);
    // Ink that lies across the cell whole (nearly every glyph) is shifted in a byte at a time;
    // ink that sticks out at a side is cut pixel by pixel.
    const bool whole = left >= 0 && left + inkWidth <= cell.width;
    const int shift = left % 8;
    for (int y = 0; y < inkHeight; ++y) {
        const int cellY = firstRow + y;
        if (cellY < 0 || cellY >= height) {
            continue;
        }
        const std::uint8_t* row = ink + static_cast<std::ptrdiff_t>(y) * pitch;
        std::uint8_t* out = cell.rows.data() + static_cast<std::ptrdiff_t>(cellY) * stride;
        if (whole) {
            for (int k = 0; k * 8 < inkWidth; ++k) {
                const int valid = std::min(8, inkWidth - k * 8);
                const unsigned byte = row[k] & (0xFF00u >> valid);  // the ink's own pixels only
                const int at = left / 8 + k;
                out[at] |= static_cast<std::uint8_t>(byte >> shift);
                // Bits carried into the next byte are pixels of the cell, so that byte is too.
                if (const unsigned carried = (byte << (8 - shift)) & 0xFFu; carried != 0) {
                    out[at + 1] |= static_cast<std::uint8_t>(carried);
                }
            }
            continue;
        }
        for (int x = 0; x < inkWidth; ++x) {
            const int cellX = left + x;
            if (cellX >= 0 && cellX < cell.width && ((row[x / 8] >> (7 - x % 8)) & 1) != 0) {
                setCellPixel(cell, cellX, cellY);
            }
        }
    }
    return cell;
}

GlyphBitmap scaledCell(const GlyphBitmap& cell, int height) {
    if (cell.height == height || cell.height <= 0) {
        return cell;
    }
    const int width = std::max(1, (cell.width * height + cell.height / 2) / cell.height);
    GlyphBitmap out = blankCell(width, height);
    if (cell.width <= 0) {
        return out;  // nothing to take pixels from
    }
    const int inStride = rowBytes(cell.width);
    const int outStride = rowBytes(width);
    const int factor = height / cell.height;
    if (height % cell.height == 0 && width == cell.width * factor && factor <= spreadFactors) {
        // A whole factor (Unifont at 32 and 48 pixels, a 12-pixel strike at 24): each source
        // byte becomes `factor` bytes of the row, which is then repeated `factor` times.
        const SpreadTable& spread = spreadTable(factor);
        const unsigned lastMask = 0xFF00u >> (cell.width - (inStride - 1) * 8);
        for (int fromY = 0; fromY < cell.height; ++fromY) {
            const std::uint8_t* from =
                cell.rows.data() + static_cast<std::ptrdiff_t>(fromY) * inStride;
            std::uint8_t* row =
                out.rows.data() + static_cast<std::ptrdiff_t>(fromY) * factor * outStride;
            for (int k = 0; k < inStride; ++k) {
                // Only the cell's own pixels: bits past its width stay clear in the result.
                const unsigned bits = from[k] & (k == inStride - 1 ? lastMask : 0xFFu);
                const std::uint64_t wide = spread[bits];
                for (int j = 0; j < factor && k * factor + j < outStride; ++j) {
                    row[k * factor + j] = static_cast<std::uint8_t>(wide >> (8 * (factor - 1 - j)));
                }
            }
            for (int copy = 1; copy < factor; ++copy) {
                std::copy_n(row, outStride, row + static_cast<std::ptrdiff_t>(copy) * outStride);
            }
        }
        return out;
    }
    // Where each column of the result takes its pixel from, worked out once for the glyph
    // rather than once per pixel: the byte of a source row and the bit in it.
    struct From {
        std::uint16_t byte;
        std::uint8_t shift;
    };
    std::vector<From> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const int fromX = std::min<int>(x * cell.width / width, cell.width - 1);
        columns[static_cast<std::size_t>(x)] = {static_cast<std::uint16_t>(fromX / 8),
                                                static_cast<std::uint8_t>(7 - fromX % 8)};
    }
    int madeFrom = -1;  // the source row of the row made last
    for (int y = 0; y < height; ++y) {
        const int fromY = y * cell.height / height;
        std::uint8_t* row = out.rows.data() + static_cast<std::ptrdiff_t>(y) * outStride;
        if (fromY == madeFrom) {
            // Enlarged: the rows that come from one source row are alike.
            std::copy_n(row - outStride, outStride, row);
            continue;
        }
        madeFrom = fromY;
        const std::uint8_t* from = cell.rows.data() + static_cast<std::ptrdiff_t>(fromY) * inStride;
        for (int x0 = 0; x0 < width; x0 += 8) {
            const int stop = std::min(width, x0 + 8);
            unsigned byte = 0;
            for (int x = x0; x < stop; ++x) {
                const From& at = columns[static_cast<std::size_t>(x)];
                byte |= ((from[at.byte] >> at.shift) & 1u) << (7 - (x - x0));
            }
            row[x0 / 8] = static_cast<std::uint8_t>(byte);
        }
    }
    return out;
}

}  // namespace kitvu
