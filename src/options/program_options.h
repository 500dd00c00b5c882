// What a command line asks of the interactive program, as the option table fills it in
// (option_table.h): the presenter, how the terminal shows the screen, the keys of a script, a
// screenshot at the end and the font.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/terminal_mode.h"

namespace kitvu {

enum class DisplayChoice { automatic, window, terminal, none };

struct Options {
    DisplayChoice display = DisplayChoice::automatic;
    TerminalMode terminal = TerminalMode::automatic;
    std::optional<std::vector<std::string>> keys;  // from --keys
    std::string screenshot;                        // empty: none
    std::string font;                              // from --font; empty: look for one
    bool help = false;
    bool version = false;
};

}  // namespace kitvu
