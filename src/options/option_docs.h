// What the option table says to people and to the shell: the text of each command's --help,
// the option lists of the man page and the values the bash completion offers after each
// option. The man page and the completion hold these texts between marker lines; a test checks
// that they are what the table makes (and rewrites them in record mode), so that neither can
// name an option a command lacks or miss one it has.
#pragma once

#include <string>
#include <string_view>

#include "options/option_table.h"

namespace kitvu {

std::string helpText(Command command);

// A marked part of a file: its first and last lines.
struct MarkedPart {
    std::string begin;
    std::string end;
};

// The command's option list in docs/kitvu.1, markers included.
MarkedPart manPageMarkers(Command command);
std::string manPageOptions(Command command);

// The values of every command's options in packaging/kitvu.bash-completion, markers included.
MarkedPart completionMarkers();
std::string completionValues();

}  // namespace kitvu
