// Where the renderer's glyphs come from: a glyph source answers, for a code point, whether it
// holds a glyph and what the glyph looks like. The renderer asks a chain of them in turn
// (kitvu.fnt first, then the others) and takes the first answer; each source keeps to its own
// data and knows nothing of the others or of the text around the character.
#pragma once

#include <cstdint>
#include <vector>

namespace kitvu {

// One glyph as a cell of the source's line height, already placed on the source's baseline:
// `width` is the advance in pixels (8 or 16 for the 16-pixel sources), rows are
// (width + 7) / 8 bytes each, top row first, most significant bit leftmost.
struct GlyphBitmap {
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::vector<std::uint8_t> rows;

    int stride() const { return (width + 7) / 8; }
};

class GlyphSource {
  public:
    virtual ~GlyphSource() = default;
    // Pixel rows of every glyph of this source.
    virtual std::int16_t lineHeight() const = 0;
    virtual bool holds(char32_t c) const = 0;
    // Fills `out` with the glyph of c; false (and `out` untouched) when the source holds none.
    virtual bool glyph(char32_t c, GlyphBitmap& out) const = 0;
    // True when holds() and glyph() may be called from several threads at once. A source
    // that says false is only ever asked from one thread at a time (the renderer puts a lock
    // around it when it renders on several threads).
    virtual bool concurrent() const { return false; }
};

}  // namespace kitvu
