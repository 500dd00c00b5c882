// What the render option table says to people and to the shell: the text of
// `kitvu render --help`, the option list of the man page's RENDER section and the values the
// bash completion offers after each option. The man page and the completion hold these texts
// between marker lines; a test checks that they are what the table makes (and rewrites them in
// record mode), so that neither can name an option the program lacks or miss one it has.
#pragma once

#include <string>
#include <string_view>

namespace kitvu {

std::string renderHelpText();

// The marked part of docs/kitvu.1 and of packaging/kitvu.bash-completion, markers included.
std::string renderManPageOptions();
std::string renderCompletionValues();

// The first and last lines of those parts.
inline constexpr std::string_view manPageBegin =
    ".\\\" BEGIN render options: made from the render option table, kept so by a test";
inline constexpr std::string_view manPageEnd = ".\\\" END render options";
inline constexpr std::string_view completionBegin =
    "    # BEGIN render option values: made from the render option table, kept so by a test";
inline constexpr std::string_view completionEnd = "    # END render option values";

}  // namespace kitvu
