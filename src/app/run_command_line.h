// main() without main(): parses the command line, builds the host and runs the program.
#pragma once

namespace kitvu {

int runCommandLine(int argc, char** argv);

}  // namespace kitvu
