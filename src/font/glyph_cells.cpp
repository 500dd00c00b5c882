#include "font/glyph_cells.h"

#include <algorithm>
#include <vector>

namespace kitvu {

namespace {

int rowBytes(int width) {
    return (width + 7) / 8;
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
    const int inStride = rowBytes(cell.width);
    const int outStride = rowBytes(width);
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
