// Which record of kitvu.fnt shows a character, the same for the renderer and the font export:
// the space as a blank half as wide, GB2312 symbols and level-one hanzi from the face that
// holds them, traditional forms from the traditional face; a face choice converts to that face
// where the font has the other form. Printable ASCII is not the font's: the full-width forms of
// row 3 stand at other code points (U+FF01..), and narrow characters come from other sources.
#pragma once

#include <optional>

#include "font/font_layout.h"

namespace kitvu {

// As typed, or the forms of a face: the font holds simplified and traditional forms; Hong
// Kong's forms and Japanese kanji come from other sources, so to the font they are the
// traditional and the as-typed choice.
enum class FaceChoice { asTyped, simplified, traditional, hongkong, japanese };

struct GlyphChoice {
    int face = 0;           // 0 simplified, 1 traditional
    GlyphNumber glyph = 0;  // 1..4418; 0 for the half-width blank of the space
};

inline constexpr char32_t placeholderCharacter = U'\u25A1';  // □, for what no source holds

// nullopt: the font has no glyph for c.
std::optional<GlyphChoice> chooseGlyph(char32_t c, FaceChoice faceChoice);

}  // namespace kitvu
