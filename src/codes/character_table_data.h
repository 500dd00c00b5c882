// The table of character widths and kinds that tools/mkunicode makes from utf8proc's data, for
// the browser build, which cannot link utf8proc (generated/character_table.cpp); only
// src/codes/character_width.cpp reads it.
#pragma once

namespace kitvu::character_table {

// From `first` up to the next range's first, every character has this width and kind.
struct Range {
    char32_t first;
    unsigned char width;
    unsigned char kind;
};

extern const Range ranges[];
extern const unsigned rangeCount;

}  // namespace kitvu::character_table
