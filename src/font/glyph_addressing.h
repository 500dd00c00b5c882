// Where the glyphs lie in the font file: two faces of 4,418 records of 32 bytes, no header.
#pragma once

#include <cstdint>

#include "font/font_layout.h"

namespace kitvu {

// The glyph number of a GB2312 byte pair; no range is tested.
GlyphNumber glyphFromCode(int lead, int trail);

// 1-based position of row r (1..16) of glyph n in the face that starts at byte faceOffset,
// for glyphs of glyphSize pixels (16). The interactive program's form, which reads the face
// from its state, is in core/glyph_position.h.
std::int32_t glyphPosition(std::int32_t faceOffset, std::int16_t glyphSize, GlyphNumber n,
                           std::int16_t row);

}  // namespace kitvu
