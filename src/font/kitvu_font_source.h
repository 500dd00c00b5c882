// kitvu.fnt as a glyph source: the characters the font's records stand for, chosen for a face
// as chooseGlyph does (font/glyph_choice.h), 16 x 16, the space an 8-pixel blank.
#pragma once

#include "font/font_image.h"
#include "font/glyph_choice.h"
#include "font/glyph_source.h"

namespace kitvu {

class KitvuFontSource final : public GlyphSource {
  public:
    // The font must have passed fontImageProblem and outlive the source.
    KitvuFontSource(const FontImage& font, FaceChoice face) : font_(font), face_(face) {}

    std::int16_t lineHeight() const override { return fontGlyphSize; }
    bool holds(char32_t c) const override { return chooseGlyph(c, face_).has_value(); }
    bool glyph(char32_t c, GlyphBitmap& out) const override;
    // The records of the font, and a blank for the space.
    InPlace glyphInPlace(char32_t c, GlyphView& view) const override;
    // Reads mapped data and keeps nothing.
    bool concurrent() const override { return true; }

  private:
    const FontImage& font_;
    FaceChoice face_;
};

}  // namespace kitvu
