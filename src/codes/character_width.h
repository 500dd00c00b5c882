// How many terminal columns a character or a string takes, and what kind of character it is
// for drawing, as Unicode's data says through utf8proc: two columns for East Asian wide and
// full-width characters, none for marks and format characters, one for the others.
#pragma once

#include <string_view>

namespace kitvu {

// 0, 1 or 2.
int characterColumns(char32_t c);
inline bool doubleWidth(char32_t c) {
    return characterColumns(c) == 2;
}

// The columns a terminal gives to s; a byte that is not UTF-8 counts as one column.
int terminalColumns(std::string_view s);

enum class CharacterKind {
    graphic,    // drawn with a glyph of its own
    mark,       // a combining mark, drawn over the character before it
    invisible,  // default-ignorable (ZWSP, ZWJ, BOM, variation selectors, soft hyphen):
                // takes no space and needs no glyph
    control,    // a control character: no glyph stands for it
};

CharacterKind characterKind(char32_t c);

}  // namespace kitvu
