#include "app/run_command_line.h"

namespace kitvu {

int runCommandLine(int, char**) {
    return 0;
}

}  // namespace kitvu
