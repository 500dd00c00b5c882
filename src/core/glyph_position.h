// The font file position of a glyph row in the current face, as the interactive program's
// readers (the strip, the preview) ask for it: the face and the glyph size come from the state.
#pragma once

#include <cstdint>

#include "core/program.h"
#include "font/glyph_addressing.h"

namespace kitvu {

// 1-based position of row r (1..16) of glyph n in the current face (faceOffset).
inline std::int32_t glyphPosition(const Program& p, GlyphNumber n, std::int16_t row) {
    return glyphPosition(p.state.faceOffset, p.state.glyphSize, n, row);
}

}  // namespace kitvu
