// A glyph source drawn at another line height: each cell of the source it wraps enlarged by a
// whole factor where the heights allow (Unifont's 16 pixels at 32 or 48), by nearest neighbour
// otherwise, so that a source of one size can stand in for a character at any size.
#pragma once

#include "font/glyph_source.h"

namespace kitvu {

class ScaledSource : public GlyphSource {
  public:
    // `source` must outlive this one.
    ScaledSource(const GlyphSource& source, int16_t height) : source_(source), height_(height) {}

    int16_t lineHeight() const override { return height_; }
    bool holds(char32_t c) const override { return source_.holds(c); }
    bool glyph(char32_t c, GlyphBitmap& out) const override;

  private:
    const GlyphSource& source_;
    int16_t height_;
};

}  // namespace kitvu
