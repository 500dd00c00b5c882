// What each glyph record of the font as built stands for, and the record of a character: a
// table made by the font builder (tools/mkfont) in the same run that makes kitvu.fnt, so it
// always agrees with the font of the same build. Face 0 is the simplified face, face 1 the
// traditional one, whose hanzi records hold the traditional form the builder chose; glyph is a
// GlyphNumber 1..4418. Nothing here reads a file: the browser build uses it as it is.
#pragma once

#include <cstdint>
#include <optional>

#include "font/font_layout.h"

namespace kitvu {

// The character a record stands for; 0 for a position that GB2312 leaves empty, and for a face
// or glyph number outside the font.
char32_t glyphCharacter(int face, std::int16_t glyph);

// FNV-1a 64 of the record's 32 bytes as built; 0 outside the font. A font file whose record
// has another hash is not the font of this build.
std::uint64_t glyphRecordHash(int face, std::int16_t glyph);

// The same hash of any 32 bytes, e.g. a record read from a font file.
std::uint64_t hashGlyphBytes(const std::uint8_t* bytes32);

// The record of character c in a face, nullopt when the face holds none. Where two records of
// the traditional face stand for the same character (two simplified forms with one traditional
// form), the record at the character's own GB2312 position wins, else the first.
std::optional<std::int16_t> glyphForCharacter(int face, char32_t c);

}  // namespace kitvu
