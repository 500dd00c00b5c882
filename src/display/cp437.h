// The character that each code page 437 byte stands for, from the console font's own table
// (codes 1..31 and 127 as their pictures: smiley, heart, arrows, house).
#pragma once

#include <array>

namespace kitvu {

extern const std::array<char32_t, 256> cp437ToUnicode;

}  // namespace kitvu
