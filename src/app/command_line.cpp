/*
 * Hands the arguments to the shared option parser, where each option's table entry stores its own
 * value into the result.
 */
#include "app/command_line.h"

#include "codes/shown_value.h"
#include "options/option_parser.h"

namespace kitvu {

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    const ParsedOptions options = parseOptions(
        Command::program, arguments, [&](const OptionEntry& entry, const GivenValue& value) {
            entry.applyToProgram(parsed.options, value);
        });
    parsed.error = options.error;
    // An option error takes precedence; otherwise the first operand alone is named.
    if (parsed.error.empty() && !options.operands.empty()) {
        parsed.error = "unexpected argument '" + shownValue(options.operands.front()) + "'";
    }
    return parsed;
}

}  // namespace kitvu
