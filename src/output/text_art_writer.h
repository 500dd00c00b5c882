// The output phase: the picked characters side by side as sixteen lines of text art.
#pragma once

#include "core/program.h"

namespace kitvu {

// Writes the art as file 2 into a new file that replaces the old output file once it is
// whole; on any failure the old file stays as it was and no partial file is left.
void saveOutput(Program& p);
// Writes the whole output file through file number 2.
void writeTextArt(Program& p);

}  // namespace kitvu
