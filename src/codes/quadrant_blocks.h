// The Unicode block characters that ink quarters of a character cell: the text cells of the
// terminal show pictures with them, and the tools that draw a captured terminal read them back.
#pragma once

#include <array>

namespace kitvu {

// Indexed by the inked quadrants: 1 upper left, 2 upper right, 4 lower left, 8 lower right.
inline constexpr std::array<char32_t, 16> quadrantBlocks = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588',
};

// The inked quadrants of a block character (1..15), or -1 for any other character, the blank
// included.
constexpr int inkedQuadrantsOf(char32_t c) {
    for (int i = 1; i < 16; ++i) {
        if (quadrantBlocks[static_cast<std::size_t>(i)] == c) {
            return i;
        }
    }
    return -1;
}

}  // namespace kitvu
