#include "font/scaled_source.h"

#include "font/glyph_cells.h"

namespace kitvu {

bool ScaledSource::glyph(char32_t c, GlyphBitmap& out) const {
    GlyphBitmap cell;
    if (!source_.glyph(c, cell)) {
        return false;
    }
    out = scaledCell(cell, height_);
    return true;
}

}  // namespace kitvu
