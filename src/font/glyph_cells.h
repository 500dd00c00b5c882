// The one-bit cells that glyph sources hand out at any size: where the baseline of a cell of a
// given height lies, putting a rasterised glyph into its cell on that baseline, and enlarging
// or shrinking a whole cell by nearest neighbour (by whole factors where the sizes allow).
#pragma once

#include <cstdint>

#include "font/glyph_source.h"

namespace kitvu {

// The row of the baseline in a cell `height` pixels high: an eighth of the em below it, as
// Unifont's 16-pixel glyphs have it (row 14), so that every source of a line agrees.
int cellBaseline(int height);

// A cell of `width` x `height` with no ink.
GlyphBitmap blankCell(int width, int height);

bool cellPixel(const GlyphBitmap& cell, int x, int y);
void setCellPixel(GlyphBitmap& cell, int x, int y);

// Ink of `inkWidth` x `inkHeight` (rows of `pitch` bytes, most significant bit leftmost) whose
// top-left pixel lies `left` pixels right of the pen and `top` rows above the baseline, put
// into a cell of `advance` x `height` whose baseline is `baseline`. What falls outside the
// cell is cut off.
GlyphBitmap placeGlyph(const std::uint8_t* ink, int inkWidth, int inkHeight, int pitch, int left,
                       int top, int advance, int height, int baseline);

// The cell drawn `height` rows high, its width in the same proportion (rounded, at least 1):
// each pixel repeated where the factor is whole, the nearest source pixel otherwise.
GlyphBitmap scaledCell(const GlyphBitmap& cell, int height);

}  // namespace kitvu
