// The command line of `kitvu render`, parsed from the option table as GNU programs parse theirs
// (getopt_long: --opt=VALUE and --opt VALUE, an unambiguous part of a long name, -h, --). Each
// option is put into the request in the order it was given, so that later ones win and the
// transforms apply in that order.
#pragma once

#include <string>
#include <vector>

#include "app/render_option_table.h"

namespace kitvu {

struct ParsedRenderCommandLine {
    RenderRequest request;
    std::vector<std::string> text;  // the arguments that are not options
    std::string error;              // a usage error, empty when the line is good
};

// `arguments` without the subcommand's name.
ParsedRenderCommandLine parseRenderCommandLine(const std::vector<std::string>& arguments);

}  // namespace kitvu
