// Chooses the character that stands for an inked pixel in the following slots.
#pragma once

#include "core/program.h"

namespace kitvu {

void runSymbolSelector(Program& p);

}  // namespace kitvu
