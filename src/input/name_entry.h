// Lets the user type the name of the output file.
#pragma once

#include "core/program.h"

namespace kitvu {

void runNameEntry(Program& p);

}  // namespace kitvu
