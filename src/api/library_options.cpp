/*
 * Turns the library's options into the arguments of a `kitvu render` command line and hands them
 * to that command's own parser, so no option is interpreted here. Parsing comes first and refuses
 * what only a command can do; settling then takes the parsed request and fills in what a terminal
 * would decide. Both steps report a failure as a non-empty `error`, which the caller must test
 * before using the rest.
 */
#include "api/library_options.h"

#include <vector>

#include "batch/render_command_line.h"
#include "batch/render_engine.h"
#include "codes/shown_value.h"

namespace kitvu {

LibraryRequest parseLibraryOptions(std::span<const std::string> options) {
    LibraryRequest parsed;
    std::vector<std::string> arguments;
    for (const std::string& option : options) {
        // Only the first '=' splits, so a value may hold more of them. Without one, `equals` is
        // npos and the name is the whole option.
        const std::size_t equals = option.find('=');
        std::string name = option.substr(0, equals);
        // A name must be one: "" would end the options ("--"), "-x" would be read as "---x".
        if (name.empty() || name.front() == '-' || name.front() == '_') {
            parsed.error = "'" + shownValue(option) + "' is not an option: give NAME=VALUE or NAME";
            return parsed;
        }
        // Runs over the name alone, so a '_' in a value stays.
        for (char& c : name) {
            c = c == '_' ? '-' : c;
        }
        // The rest is taken from the '=' on: "line_gap=2" becomes "--line-gap=2" and "border"
        // becomes "--border". The order is kept, since the parser lets later options win.
        arguments.push_back("--" + name +
                            (equals == std::string::npos ? "" : option.substr(equals)));
    }
    ParsedRenderCommandLine line = parseRenderCommandLine(arguments);
    if (!line.error.empty()) {
        parsed.error = std::move(line.error);
        return parsed;
    }
    // What only the command does: its help, its listing and its notes on standard error.
    const RenderRequest& request = line.request;
    for (const auto& [given, name] :
         {std::pair{request.help, "help"}, std::pair{request.listTypefaces, "list-typefaces"},
          std::pair{request.verbose, "verbose"}}) {
        if (given) {
            parsed.error = std::string("--") + name +
                           " is an option of the command alone, not of a renderer" +
                           (request.listTypefaces ? " (kitvu_typefaces lists the typefaces)" : "");
            return parsed;
        }
    }
    // `request` above refers to line.request, so this move has to come after its last use.
    parsed.request = std::move(line.request);
    return parsed;
}

SettledLibraryOptions settleLibraryOptions(const RenderRequest& request) {
    // Fixed values instead of questions to a terminal: 80 columns, and 0 rows for no bound. The
    // same request thus settles alike wherever the program runs.
    const RenderSurroundings around{
        80, 0, request.colorWhen == ColorWhen::always ? ColorDepth::trueColor : ColorDepth::none};
    SettledOptions settled = settleRenderOptions(request, around);
    return {std::move(settled.options), std::move(settled.problem)};
}

}  // namespace kitvu
