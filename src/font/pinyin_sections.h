// Where each pinyin initial's section starts in the font: the glyph at which the strip starts
// after Ctrl+A .. Ctrl+Z. Font data, as fixed as the font file's layout.
#pragma once

#include <array>

#include "font/font_layout.h"

namespace kitvu {

// The first level-one hanzi of each pinyin initial A..Z (C one before it; I, U and V repeat the
// next letter that has readings).
inline constexpr std::array<GlyphNumber, 26> pinyinSectionStarts = {
    659,  695,  878,  1112, 1296, 1318, 1443, 1598, 1779, 1779, 2074, 2174, 2422,
    2573, 2654, 2662, 2784, 2941, 3000, 3286, 3442, 3442, 3442, 3562, 3785, 4091};

}  // namespace kitvu
