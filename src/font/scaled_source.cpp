/*
 * Scales a cell of the wrapped source with scaledCell and, unless it then fits the line exactly,
 * copies its rows into a blank cell of the line's height.
 */
#include "font/scaled_source.h"

#include <algorithm>

#include "font/glyph_cells.h"

namespace kitvu {

bool ScaledSource::glyph(char32_t c, GlyphBitmap& out) const {
    GlyphBitmap cell;
    if (!source_->glyph(c, cell)) {
        return false;
    }
    const GlyphBitmap scaled = scaledCell(cell, size_);
    if (shift_ == 0 && size_ == height_) {
        out = scaled;
        return true;
    }
    out = scaled;
    out.height = height_;
    const std::size_t stride = static_cast<std::size_t>(scaled.stride());
    out.rows.assign(stride * static_cast<std::size_t>(height_), 0);
    for (int y = 0; y < scaled.height; ++y) {
        const int to = y + shift_;
        // With size and height 16 and shift 2, row 0 lands on row 2, and rows 14 and 15 are
        // dropped.
        if (to >= 0 && to < height_) {
            std::copy_n(scaled.rows.begin() + static_cast<std::ptrdiff_t>(y * stride), stride,
                        out.rows.begin() + static_cast<std::ptrdiff_t>(to * stride));
        }
    }
    return true;
}

}  // namespace kitvu
