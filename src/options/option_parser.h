// The command line of `kitvu`, `kitvu render` or `kitvu font`, parsed from that command's
// entries of the option table as GNU programs parse theirs (getopt_long: --opt=VALUE and
// --opt VALUE, an unambiguous part of a long name, short names, --), and with the messages
// glibc's getopt_long would print. Each option is handed over in the order it was given, so
// that later ones win and the transforms apply in that order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "options/option_table.h"

namespace kitvu {

struct ParsedOptions {
    std::vector<std::string> operands;  // the arguments that are not options, in order
    std::string error;                  // a usage error, empty when the line is good
};

// `arguments` without the program's or the subcommand's name. `take` gets each option with its
// value checked against the entry; parsing stops at the first usage error, including an
// OptionError that `take` throws.
ParsedOptions parseOptions(Command command, const std::vector<std::string>& arguments,
                           const std::function<void(const OptionEntry&, const GivenValue&)>& take);

}  // namespace kitvu
