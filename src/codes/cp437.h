// The character that each code page 437 byte stands for, from the console font's own table
// (codes 1..31 and 127 as their pictures: smiley, heart, arrows, house), and back.
#pragma once

#include <array>

namespace kitvu {

extern const std::array<char32_t, 256> cp437ToUnicode;

// The code page 437 byte of a character, or -1 when the code page has none. Control
// characters below U+0020 and U+007F map to themselves.
int unicodeToCp437(char32_t character);

}  // namespace kitvu
