// Numbered errors and the end of the program travel as exceptions, so that every destructor
// runs and the display is always put back. Only two places catch a ProgramError: the delete
// of the old output file, which drops it, and the top of the run, which reports it.
#pragma once

#include <cstdint>

namespace kitvu {

struct ProgramError {
    std::int16_t number;
    std::int16_t step;  // the failing step, for the location suffix of the report
};

// Thrown by endProgram once the end is done; caught at the top of the run.
struct ProgramEnd {
    int exitCode = 0;
};

}  // namespace kitvu
