// The layout of kitvu.fnt, fixed as the file has no header: two faces of 4,418 glyph records
// of 32 bytes (16 rows of 2 bytes, the most significant bit leftmost), then the title text.
// Every reader of the font, the interactive program's and the renderer's, takes these facts
// from here.
#pragma once

#include <cstdint>

namespace kitvu {

// 1-based number of a glyph within one face: 1..658 the symbol rows, 659..4,418 the hanzi.
using GlyphNumber = std::int16_t;

inline constexpr std::int16_t fontGlyphSize = 16;  // pixels across and down every glyph
inline constexpr std::int32_t glyphRecordBytes = fontGlyphSize * fontGlyphSize / 8;
inline constexpr int glyphFaces = 2;
inline constexpr std::int16_t glyphRecordsPerFace = 4418;
inline constexpr std::int32_t faceSize = 141376;       // 4,418 records of 32 bytes
inline constexpr std::int32_t titlePosition = 282753;  // 1-based, right after face 2
static_assert(faceSize == glyphRecordsPerFace * glyphRecordBytes);
static_assert(titlePosition == 2 * faceSize + 1);

}  // namespace kitvu
