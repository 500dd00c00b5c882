// The display operations that can fail, raising error 5 ("Illegal function call") as the
// program expects; the others are called on the surface directly.
#pragma once

#include <array>
#include <cstdint>

#include "core/program.h"

namespace kitvu {

void clearScreen(Program& p);
// Starts the presenter; raises 5 when it cannot show the 640 x 480 mode.
void setScreenMode(Program& p);
void restoreScreenMode(Program& p);
void moveTextCursor(Program& p, std::int16_t row, std::int16_t column);
// Puts a one-bit image in the GlyphImage word layout (words 1..18).
void putImage(Program& p, std::int16_t x, std::int16_t y,
              const std::array<std::int16_t, 19>& image);

}  // namespace kitvu
