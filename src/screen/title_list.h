// Reads the title text that follows the two faces into the TitleList.
#pragma once

#include "core/program.h"

namespace kitvu {

void loadTitleList(Program& p);

}  // namespace kitvu
