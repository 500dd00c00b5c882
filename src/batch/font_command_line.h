// The command line of `kitvu font`, parsed from its entries of the option table
// (option_parser.h) into the request. It takes no arguments besides its options, and needs
// --export; --help answers where it stands, whatever follows it.
#pragma once

#include <string>
#include <vector>

#include "options/option_table.h"

namespace kitvu {

struct ParsedFontCommandLine {
    FontRequest request;
    std::string error;  // a usage error, empty when the line is good
};

// `arguments` without the subcommand's name.
ParsedFontCommandLine parseFontCommandLine(const std::vector<std::string>& arguments);

}  // namespace kitvu
