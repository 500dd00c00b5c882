// Which record of the font shows a character, the same for the renderer and the font export:
// printable ASCII as the full-width forms of GB2312 row 3, the space as a blank half as wide,
// GB2312 symbols and level-one hanzi from the face that holds them, traditional forms from the
// traditional face; a face choice converts to that face where the font has the other form.
#pragma once

#include <optional>

#include "font/font_layout.h"

namespace kitvu {

enum class FaceChoice { asTyped, simplified, traditional };

struct GlyphChoice {
    int face = 0;           // 0 simplified, 1 traditional
    GlyphNumber glyph = 0;  // 1..4418; 0 for the half-width blank of the space
};

inline constexpr char32_t placeholderCharacter = U'\u25A1';  // □, for what the font lacks

// nullopt: the font has no glyph for c.
std::optional<GlyphChoice> chooseGlyph(char32_t c, FaceChoice faceChoice);

}  // namespace kitvu
