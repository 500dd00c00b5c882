// Chooses the typeface of the strip and of later picks.
#pragma once

#include "core/program.h"

namespace kitvu {

void runFaceSelector(Program& p);

}  // namespace kitvu
