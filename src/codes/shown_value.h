// A value the user gave (an option's value, a file name, a variable) as a message shows it:
// nothing in it reaches the terminal as a control, and a long one is cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kitvu {

// The characters of a value a message shows; what follows is cut, with a mark.
constexpr std::size_t shownValueCharacters = 200;

// `value` as a message may echo it: printable characters as they are; ESC as \e, tab, line
// feed and carriage return as \t, \n, \r; other C0 controls, DEL and bytes that are not UTF-8
// as \xNN; C1 controls and the characters that show nothing or move the text about (format
// and bidirectional controls, line and paragraph separators, noncharacters) as U+XXXX. After
// shownValueCharacters characters the rest is left out and "…" marks the cut.
std::string shownValue(std::string_view value);

}  // namespace kitvu
