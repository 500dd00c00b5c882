// Where the glyphs lie in the font file: two faces of 4,418 records of 32 bytes, no header.
#pragma once

#include <cstdint>

#include "core/program.h"

namespace kitvu {

// The glyph number of a GB2312 byte pair; no range is tested.
GlyphNumber glyphFromCode(int lead, int trail);

// 1-based position of row r (1..16) of glyph n in the current face (faceOffset).
std::int32_t glyphPosition(const Program& p, GlyphNumber n, std::int16_t row);

// The same position for a face given by its offset and a glyph size, for readers that hold the
// font without a Program (the batch renderer).
std::int32_t glyphPosition(std::int32_t faceOffset, std::int16_t glyphSize, GlyphNumber n,
                           std::int16_t row);

}  // namespace kitvu
