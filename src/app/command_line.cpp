#include "app/command_line.h"

#include <string_view>

#include "app/key_notation.h"

namespace kitvu {

namespace {

// "--name=value" gives value for "--name"; nullopt when the argument is another option.
std::optional<std::string> valueOf(const std::string& argument, std::string_view name) {
    if (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 &&
        argument[name.size()] == '=') {
        return argument.substr(name.size() + 1);
    }
    return std::nullopt;
}

}  // namespace

std::string usageText() {
    return "Usage: kitvu [OPTION]...\n"
           "Turn Chinese characters into text art: browse the glyphs of kitvu.fnt in the\n"
           "current folder, pick up to five, and on Esc they are written to TEMP.TXT (or the\n"
           "name you typed) as sixteen lines of text art.\n"
           "\n"
           "  --display=window|terminal|none  where to show the screen (default: a window\n"
           "                                  when a graphical display is reachable, else the\n"
           "                                  terminal, else none)\n"
           "  --terminal=auto|kitty|sixel|cells  how the terminal shows the screen\n"
           "  --keys=SCRIPT      take the keys from SCRIPT instead of the keyboard; plain\n"
           "                     characters, and <Esc> <Enter> <Space> <Tab> <BS> <Del> <Ins>\n"
           "                     <Home> <End> <PgUp> <PgDn> <Left> <Right> <Up> <Down>\n"
           "                     <F1>..<F12> <C-a>..<C-z> <xNN> <sNN> <lt>\n"
           "  --screenshot=FILE.png  write the screen as a PNG when the program ends\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    Options& options = parsed.options;
    for (const std::string& argument : arguments) {
        if (argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (auto display = valueOf(argument, "--display")) {
            if (*display == "window") {
                options.display = DisplayChoice::window;
            } else if (*display == "terminal") {
                options.display = DisplayChoice::terminal;
            } else if (*display == "none") {
                options.display = DisplayChoice::none;
            } else {
                parsed.error = "invalid display '" + *display + "' (window, terminal or none)";
                return parsed;
            }
        } else if (auto terminal = valueOf(argument, "--terminal")) {
            if (*terminal == "auto") {
                options.terminal = TerminalMode::automatic;
            } else if (*terminal == "kitty") {
                options.terminal = TerminalMode::kitty;
            } else if (*terminal == "sixel") {
                options.terminal = TerminalMode::sixel;
            } else if (*terminal == "cells") {
                options.terminal = TerminalMode::cells;
            } else {
                parsed.error =
                    "invalid terminal mode '" + *terminal + "' (auto, kitty, sixel or cells)";
                return parsed;
            }
        } else if (auto keys = valueOf(argument, "--keys")) {
            KeyScript script = parseKeyScript(*keys);
            if (!script.error.empty()) {
                parsed.error = "bad key script: " + script.error;
                return parsed;
            }
            options.keys = std::move(script.keys);
        } else if (auto screenshot = valueOf(argument, "--screenshot")) {
            if (screenshot->empty()) {
                parsed.error = "--screenshot needs a file name";
                return parsed;
            }
            options.screenshot = *screenshot;
        } else if (argument.rfind("--", 0) == 0) {
            parsed.error = "unrecognized option '" + argument + "'";
            return parsed;
        } else {
            parsed.error = "unexpected argument '" + argument + "'";
            return parsed;
        }
    }
    return parsed;
}

}  // namespace kitvu
