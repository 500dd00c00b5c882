/*
 * Hands the arguments to runCommandLine and exits with its status.
 */
#include "app/run_command_line.h"

int main(int argc, char** argv) {
    return kitvu::runCommandLine(argc, argv);
}
