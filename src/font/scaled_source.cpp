#include "font/scaled_source.h"

#include <algorithm>

#include "font/glyph_cells.h"

namespace kitvu {

bool ScaledSource::glyph(char32_t c, GlyphBitmap& out) const {
    GlyphBitmap cell;
    if (!source_->glyph(c, cell)) {
        return false;
    }
    out = scaledCell(cell, height_);
    if (shift_ != 0) {
        const std::size_t stride = static_cast<std::size_t>(out.stride());
        std::vector<std::uint8_t> moved(out.rows.size(), 0);
        for (int y = 0; y < out.height; ++y) {
            const int to = y + shift_;
            if (to >= 0 && to < out.height) {
                std::copy_n(out.rows.begin() + static_cast<std::ptrdiff_t>(y * stride), stride,
                            moved.begin() + static_cast<std::ptrdiff_t>(to * stride));
            }
        }
        out.rows = std::move(moved);
    }
    return true;
}

}  // namespace kitvu
