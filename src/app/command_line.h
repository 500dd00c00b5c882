// The command line of the interactive program, parsed from its entries of the option table
// (option_parser.h). With no arguments the program runs as it always did; the options only
// choose the presenter and the font, script the keys and take a screenshot at the end.
#pragma once

#include <string>
#include <vector>

#include "options/program_options.h"

namespace kitvu {

struct ParsedCommandLine {
    Options options;
    std::string error;  // a usage error, empty when the line is good
};

// `arguments` without the program's name. The program takes no arguments besides its options.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace kitvu
