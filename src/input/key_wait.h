// The wait for one key under a blinking cursor box, and the bell.
#pragma once

#include <cstdint>
#include <string>

#include "core/program.h"

namespace kitvu {

inline constexpr float blinkInterval = 0.3f;

// The next key from the keyboard, or "" when none is waiting. When the keyboard's input has
// run out for good the program ends here (endProgram), without writing the output.
std::string pollKey(Program& p);

// Blinks the box with corner (x, y) and size (dx, dy) until a key comes; returns it.
std::string KeyWait(Program& p, std::int16_t x, std::int16_t y, std::int16_t dx, std::int16_t dy);

void beep(Program& p);

// The code of a key's first character: 0 for a two-character key.
std::int16_t keyCode(const std::string& key);

}  // namespace kitvu
