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

// A glyph where its source keeps it for as long as the source lives (a mapped file), in the
// form of GlyphBitmap's rows, for a caller that then needs no copy of its own.
struct GlyphView {
    const std::uint8_t* rows = nullptr;
    std::int16_t width = 0;
    std::int16_t height = 0;
};

// What glyphInPlace found: the glyph (in the view), no glyph, or nothing that it can say: the
// source draws its glyphs when asked (ask glyph()).
enum class InPlace { held, notHeld, askGlyph };

class GlyphSource {
  public:
    virtual ~GlyphSource() = default;
    // Pixel rows of every glyph of this source.
    virtual std::int16_t lineHeight() const = 0;
    virtual bool holds(char32_t c) const = 0;
    // Fills `out` with the glyph of c; false (and `out` untouched) when the source holds none.
    virtual bool glyph(char32_t c, GlyphBitmap& out) const = 0;
    // The glyph of c as the source keeps it, the same as glyph() draws, where the source keeps
    // its glyphs so (the view is untouched unless held).
    virtual InPlace glyphInPlace(char32_t /*c*/, GlyphView& /*view*/) const {
        return InPlace::askGlyph;
    }
    // True when holds() and glyph() may be called from several threads at once. A source
    // that says false is only ever asked from one thread at a time (the renderer puts a lock
    // around it when it renders on several threads).
    virtual bool concurrent() const { return false; }
};

}  // namespace kitvu
