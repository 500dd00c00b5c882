/*
 * Turns the font command's arguments into a request, filled by the option table's entries as the
 * parser calls back, or into one error message.
 */
#include "batch/font_command_line.h"

#include "codes/shown_value.h"
#include "options/option_parser.h"

namespace kitvu {

ParsedFontCommandLine parseFontCommandLine(const std::vector<std::string>& arguments) {
    ParsedFontCommandLine parsed;
    const ParsedOptions options = parseOptions(
        Command::font, arguments, [&](const OptionEntry& entry, const GivenValue& value) {
            entry.applyToFont(parsed.request, value);
        });
    // Tested before options.error, so a request for help leaves parsed.error empty whatever the
    // parser reported.
    if (parsed.request.help) {
        return parsed;  // --help answers where it stands: nothing after it is looked at
    }
    parsed.error = options.error;
    if (!parsed.error.empty()) {
        return parsed;
    }
    // Only the first operand is named, and it is reported ahead of a missing export format.
    if (!options.operands.empty()) {
        parsed.error = "unexpected argument '" + shownValue(options.operands.front()) + "'";
    } else if (parsed.request.format == FontExport::none) {
        parsed.error = "--export=flf or --export=bdf is needed";
    }
    return parsed;
}

}  // namespace kitvu
