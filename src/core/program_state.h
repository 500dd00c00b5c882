// The one record of state that the operations of the program share. Every field has the width
// the program gives it; numbered lists keep their numbering (entry 0 of a 1-based list is
// unused), so the code reads like the tables it comes from.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "font/font_layout.h"

namespace kitvu {

struct ProgramState {
    std::string fontName;
    std::int16_t glyphSize = 0;
    std::string outputName;
    // Words 1..18: width, height, then the 16 rows in font-file byte order (first byte low).
    std::array<std::int16_t, 19> glyphImage{};
    // Entries 1..26 for the letters A..Z.
    std::array<std::int16_t, 27> sectionTable{};
    std::int32_t faceOffset = 0;
    std::int16_t stripCursor = 0;
    std::int16_t drawX = 0;
    std::int16_t drawY = 0;
    // Entries 1..40.
    std::array<GlyphNumber, 41> titleList{};
    std::int16_t titleCount = 0;
    GlyphNumber selectedGlyph = 0;
    std::int16_t slotCount = 0;
    // Entries 0..5; entry k is the symbol code of slot k.
    std::array<std::int16_t, 6> slotSymbol{};
    // canvas[column][row], columns 0..100 and rows 0..24; only 1..80 by 1..16 are used.
    std::array<std::array<std::int16_t, 25>, 101> canvas{};
};

inline constexpr std::int16_t fontFileNumber = 1;
inline constexpr std::int16_t outputFileNumber = 2;

}  // namespace kitvu
