// The arrays that tools/mkfont generates beside kitvu.fnt (generated/glyph_characters_table.cpp);
// only src/font/glyph_characters.cpp reads them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kitvu::glyph_table {

struct CharacterRecord {
    char32_t character;
    std::int16_t glyph;
};

// [face][glyph - 1]
extern const char32_t characters[2][4418];
extern const std::uint64_t hashes[2][4418];

// Per face, sorted by character, one entry per character beyond the first plane (the pages
// below hold the first plane's).
extern const CharacterRecord* const byCharacter[2];
extern const std::size_t byCharacterCount[2];

// The first plane, as pages of 256 characters: the record of c in a face is
// pageRecords[planeZeroPage[face][c >> 8]][c & 0xFF], 0 for none.
extern const std::uint16_t planeZeroPage[2][256];
extern const std::int16_t pageRecords[][256];

}  // namespace kitvu::glyph_table
