/*
 * Reads the font's tables both ways: from face and glyph number to character or hash, and from
 * character to glyph number. Glyph numbers start at 1, so inFont() checks them before the arrays
 * are read at glyph - 1. Plane 0 characters use a two-level page table, higher ones a binary
 * search.
 */
#include "font/glyph_characters.h"

#include <algorithm>

#include "font/glyph_table_data.h"

namespace kitvu {

namespace {

bool inFont(int face, std::int16_t glyph) {
    return face >= 0 && face < glyphFaces && glyph >= 1 && glyph <= glyphRecordsPerFace;
}

}  // namespace

char32_t glyphCharacter(int face, std::int16_t glyph) {
    return inFont(face, glyph) ? glyph_table::characters[face][glyph - 1] : 0;
}

std::uint64_t glyphRecordHash(int face, std::int16_t glyph) {
    return inFont(face, glyph) ? glyph_table::hashes[face][glyph - 1] : 0;
}

std::uint64_t hashGlyphBytes(const std::uint8_t* bytes32) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (int i = 0; i < 32; ++i) {
        hash = (hash ^ bytes32[i]) * 0x100000001b3ULL;
    }
    return hash;
}

std::optional<std::int16_t> glyphForCharacter(int face, char32_t c) {
    // Zero marks an empty record in glyphCharacter(), so it never counts as a character to find.
    if (face < 0 || face >= glyphFaces || c == 0) {
        return std::nullopt;
    }
    if (c < 0x10000) {
        // One read where a search took a dozen steps: each worker of a long text looks up
        // every character it meets.
        const std::int16_t glyph =
            glyph_table::pageRecords[glyph_table::planeZeroPage[face][c >> 8]][c & 0xFF];
        if (glyph == 0) {
            return std::nullopt;
        }
        return glyph;
    }
    const glyph_table::CharacterRecord* first = glyph_table::byCharacter[face];
    const glyph_table::CharacterRecord* last = first + glyph_table::byCharacterCount[face];
    // The search relies on the face's records being in ascending character order. It stops at the
    // first one not below c, which may be another character or the end.
    const auto* found = std::lower_bound(
        first, last, c,
        [](const glyph_table::CharacterRecord& r, char32_t v) { return r.character < v; });
    if (found == last || found->character != c) {
        return std::nullopt;
    }
    return found->glyph;
}

}  // namespace kitvu
