// The program from start to end.
#pragma once

#include "core/program.h"

namespace kitvu {

// The driver's fifteen steps, in order.
void runDriver(Program& p);

// The whole run: the driver, the report of a failure and the common end. Returns the exit code.
int runProgram(Program& p);

}  // namespace kitvu
