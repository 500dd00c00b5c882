#include "batch/render_command_line.h"

#include "options/option_parser.h"

namespace kitvu {

ParsedRenderCommandLine parseRenderCommandLine(const std::vector<std::string>& arguments) {
    ParsedRenderCommandLine parsed;
    ParsedOptions options = parseOptions(Command::render, arguments,
                                         [&](const OptionEntry& entry, const GivenValue& value) {
                                             entry.apply(parsed.request, value);
                                         });
    parsed.text = std::move(options.operands);
    parsed.error = std::move(options.error);
    return parsed;
}

}  // namespace kitvu
