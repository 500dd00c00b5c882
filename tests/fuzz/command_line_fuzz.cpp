// The command lines of kitvu, kitvu render and kitvu font: arguments split at NUL bytes; any of
// them parse into options or a usage error, and parsing twice gives the same, in between the
// lines of the other commands (getopt's state does not leak between calls or tables).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "batch/font_command_line.h"
#include "batch/render_command_line.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kitvu;
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    const ParsedCommandLine first = parseCommandLine(arguments);
    const ParsedRenderCommandLine render = parseRenderCommandLine(arguments);
    const ParsedFontCommandLine font = parseFontCommandLine(arguments);
    const ParsedCommandLine again = parseCommandLine(arguments);
    fuzz::check(first.error == again.error, "the same line parses the same");
    const ParsedRenderCommandLine renderAgain = parseRenderCommandLine(arguments);
    fuzz::check(render.error == renderAgain.error && render.text == renderAgain.text,
                "the same render line parses the same");
    fuzz::check(font.error == parseFontCommandLine(arguments).error,
                "the same font line parses the same");
    if (first.error.empty() && first.options.keys) {
        for (const std::string& key : *first.options.keys) {
            fuzz::checkKey(key);
        }
    }
    return 0;
}
