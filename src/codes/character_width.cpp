/*
 * Gives a character's width and kind from a range table or from utf8proc, chosen at compile time,
 * and adds up widths over UTF-8 text through whichever characterColumns() was built.
 */
#include "codes/character_width.h"

#include <algorithm>

#include "codes/utf8.h"

#ifdef KITVU_CHARACTER_TABLE
#include "codes/character_table_data.h"
#else
#include <utf8proc.h>
#endif

namespace kitvu {

#ifdef KITVU_CHARACTER_TABLE

namespace {

// Needs ranges sorted by first and starting at 0, or the step back could leave the table. With
// starts 0, 32 and 127, the search for 65 stops at 127 and the step back gives the range from 32.
const character_table::Range& rangeOf(char32_t c) {
    const character_table::Range* end = character_table::ranges + character_table::rangeCount;
    const character_table::Range* after =
        std::upper_bound(character_table::ranges, end, c,
                         [](char32_t v, const character_table::Range& r) { return v < r.first; });
    return *(after - 1);
}

}  // namespace

int characterColumns(char32_t c) {
    return rangeOf(c).width;
}

CharacterKind characterKind(char32_t c) {
    return static_cast<CharacterKind>(rangeOf(c).kind);
}

#else

int characterColumns(char32_t c) {
    return std::max(0, utf8proc_charwidth(static_cast<utf8proc_int32_t>(c)));
}

CharacterKind characterKind(char32_t c) {
    const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(c));
    if (property->category == UTF8PROC_CATEGORY_CC) {
        return CharacterKind::control;
    }
    // Comes before the mark test because variation selectors are both ignorable and in category
    // Mn.
    if (property->ignorable) {
        return CharacterKind::invisible;
    }
    if (property->category == UTF8PROC_CATEGORY_MN || property->category == UTF8PROC_CATEGORY_ME) {
        return CharacterKind::mark;
    }
    return CharacterKind::graphic;
}

#endif

int terminalColumns(std::string_view s) {
    int columns = 0;
    while (!s.empty()) {
        const utf8::Decoded d = utf8::decodeFirst(s);
        // At least one byte goes each round, so the loop ends even on a decoded length of 0.
        const std::size_t length = std::max<std::size_t>(d.length, 1);
        columns += d.status == utf8::Status::ok ? characterColumns(d.character) : 1;
        s.remove_prefix(std::min(length, s.size()));
    }
    return columns;
}

}  // namespace kitvu
