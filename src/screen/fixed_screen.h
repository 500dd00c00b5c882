// Draws the parts of the screen that do not depend on the user's choices.
#pragma once

#include <string_view>

#include "core/program.h"

namespace kitvu {

// The 15-character contact address shown at row 2, column 57.
inline constexpr std::string_view contactAddress = "kitvu@kitvu.org";

void drawFixedScreen(Program& p);

}  // namespace kitvu
