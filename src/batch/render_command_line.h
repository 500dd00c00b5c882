// The command line of `kitvu render`, parsed from its entries of the option table
// (option_parser.h) into the request.
#pragma once

#include <string>
#include <vector>

#include "options/option_table.h"

namespace kitvu {

struct ParsedRenderCommandLine {
    RenderRequest request;
    std::vector<std::string> text;  // the arguments that are not options
    std::string error;              // a usage error, empty when the line is good
};

// `arguments` without the subcommand's name.
ParsedRenderCommandLine parseRenderCommandLine(const std::vector<std::string>& arguments);

}  // namespace kitvu
