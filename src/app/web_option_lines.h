// The page hands kitvu render's options to its modules one a line (--style=half), as the
// controls of its text box stand for them: the arguments they are, empty lines left out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kitvu {

inline std::vector<std::string> optionLines(std::string_view options) {
    std::vector<std::string> arguments;
    for (std::string_view rest = options; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        if (end != 0) {
            arguments.emplace_back(rest.substr(0, end));
        }
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return arguments;
}

}  // namespace kitvu
