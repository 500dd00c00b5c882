// The font written out for other tools, with the characters that `kitvu render` shows for each
// code point and the same glyphs: printable ASCII as the full-width forms, the space as an
// 8-pixel blank, every GB2312 symbol and level-one hanzi, the traditional forms, and the
// placeholder □ for anything else.
#pragma once

#include <string>

#include "font/font_image.h"
#include "font/glyph_choice.h"

namespace kitvu {

// A FIGlet 2 font (flf2a): 16 rows, full width (no smushing), '#' for ink and ' ' for blank;
// the required characters first, then every other character as a code-tagged character with
// its Unicode code point, and character 0, the placeholder, which FIGlet drivers print for a
// character the font lacks.
std::string exportFiglet(const FontImage& font, FaceChoice face);

// An X11 BDF 2.1 font, 16 x 16 (the space 8 wide), encoded by Unicode code point.
std::string exportBdf(const FontImage& font, FaceChoice face);

}  // namespace kitvu
