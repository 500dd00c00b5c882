// The output phase: the picked characters side by side as sixteen lines of text art.
#pragma once

#include "core/program.h"

namespace kitvu {

// Deletes the old output file (dropping any error), opens it as file 2 and writes the art.
void saveOutput(Program& p);
// Writes the whole output file through file number 2.
void writeTextArt(Program& p);

}  // namespace kitvu
