#include "app/command_line.h"

#include <getopt.h>

#include <string_view>

#include "app/key_notation.h"
#include "codes/shown_value.h"

namespace kitvu {

namespace {

// getopt_long's codes for the options that have no short form.
enum LongOption : int {
    displayOption = 256,
    terminalOption,
    keysOption,
    screenshotOption,
    fontOption,
};

const option longOptions[] = {
    {"display", required_argument, nullptr, displayOption},
    {"terminal", required_argument, nullptr, terminalOption},
    {"keys", required_argument, nullptr, keysOption},
    {"screenshot", required_argument, nullptr, screenshotOption},
    {"font", required_argument, nullptr, fontOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The leading ":" has getopt_long tell a missing value (':') from an unknown option ('?').
constexpr const char* shortOptions = ":hV";

std::string longNameOf(int code) {
    for (const option& entry : longOptions) {
        if (entry.name != nullptr && entry.val == code) {
            return entry.name;
        }
    }
    return "";
}

// The messages of glibc's own getopt, which prints them itself unless told not to: we keep
// them for the one usage report.
std::string missingValue(int code) {
    const std::string name = longNameOf(code);
    return "option '--" + name + "' requires an argument";
}

std::string unknownOption(int code, const char* argument) {
    if (code == 'h' || code == 'V') {
        return "option '--" + longNameOf(code) + "' doesn't allow an argument";
    }
    if (code != 0) {
        return "invalid option -- '" + shownValue(std::string(1, static_cast<char>(code))) + "'";
    }
    return "unrecognized option '" + shownValue(argument) + "'";
}

// Takes one option's value into `options`; returns a usage error, or "" when it is good.
std::string takeValue(Options& options, int code, const std::string& value) {
    switch (code) {
        case displayOption:
            if (value == "window") {
                options.display = DisplayChoice::window;
            } else if (value == "terminal") {
                options.display = DisplayChoice::terminal;
            } else if (value == "none") {
                options.display = DisplayChoice::none;
            } else {
                return "invalid display '" + shownValue(value) + "' (window, terminal or none)";
            }
            return "";
        case terminalOption:
            if (value == "auto") {
                options.terminal = TerminalMode::automatic;
            } else if (value == "kitty") {
                options.terminal = TerminalMode::kitty;
            } else if (value == "sixel") {
                options.terminal = TerminalMode::sixel;
            } else if (value == "cells") {
                options.terminal = TerminalMode::cells;
            } else {
                return "invalid terminal mode '" + shownValue(value) +
                       "' (auto, kitty, sixel or cells)";
            }
            return "";
        case keysOption: {
            KeyScript script = parseKeyScript(value);
            if (!script.error.empty()) {
                return "bad key script: " + script.error;
            }
            options.keys = std::move(script.keys);
            return "";
        }
        case screenshotOption:
            if (value.empty()) {
                return "--screenshot needs a file name";
            }
            options.screenshot = value;
            return "";
        case fontOption:
            if (value.empty()) {
                return "--font needs a file name";
            }
            options.font = value;
            return "";
        default:
            return "";
    }
}

}  // namespace

std::string usageText() {
    return "Usage: kitvu [OPTION]...\n"
           "  or:  kitvu render [OPTION]... [TEXT]...   (kitvu render --help)\n"
           "  or:  kitvu font --export=flf|bdf [OPTION]...   (kitvu font --help)\n"
           "Turn Chinese characters into text art: browse the glyphs of the font kitvu.fnt,\n"
           "pick up to five, and on Esc they are written to TEMP.TXT in the current folder\n"
           "(or to the name you typed) as sixteen lines of text art.\n"
           "\n"
           "      --display=window|terminal|none  where to show the screen (default: a window\n"
           "                       when a graphical display is reachable, else the terminal,\n"
           "                       else none)\n"
           "      --terminal=auto|kitty|sixel|cells  how the terminal shows the screen\n"
           "      --keys=SCRIPT    take the keys from SCRIPT instead of the keyboard; plain\n"
           "                       characters, and <Esc> <Enter> <Space> <Tab> <BS> <Del> <Ins>\n"
           "                       <Home> <End> <PgUp> <PgDn> <Left> <Right> <Up> <Down>\n"
           "                       <F1>..<F12> <C-a>..<C-z> <xNN> <sNN> <lt>\n"
           "      --screenshot=FILE.png  write the screen as a PNG when the program ends\n"
           "      --font=FILE      read the glyphs from FILE (never written)\n"
           "  -h, --help           show this help and exit\n"
           "  -V, --version        show the version and exit\n"
           "\n"
           "Without --font, the font is the first of: kitvu.fnt in the current folder,\n"
           "$KITVU_FONT, kitvu.fnt beside the program, the installed share/kitvu/kitvu.fnt.\n"
           "A value follows its option after \"=\" or as the next argument.\n"
           "\n"
           "Keys:\n"
           "  a..z A..M       pick the glyph above that letter (up to five)\n"
           "  Left, Right     the previous or the next page of the strip\n"
           "  Ctrl+A..Ctrl+Z  jump to the hanzi of that pinyin initial (Ctrl+C too)\n"
           "  F1              remove the last pick\n"
           "  Space           step through face, symbol and output name (Esc goes back)\n"
           "  Esc             write the picks to the file and end\n"
           "A click on a strip glyph picks it and the wheel over the strip pages it, in the\n"
           "window and in terminals that report the mouse.\n"
           "See man kitvu.\n"
           "\n"
           "Report bugs to: " KITVU_BUG_ADDRESS "\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    // getopt_long reorders the strings it is given and keeps its place in globals: it works
    // on a copy, from a clean start each time.
    std::vector<std::string> copies;
    copies.reserve(arguments.size() + 1);
    copies.push_back("kitvu");
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& copy : copies) {
        argv.push_back(copy.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copies.size());
    optind = 0;  // glibc: start over, including its scan of the option string
    opterr = 0;

    int code;
    while ((code = getopt_long(argc, argv.data(), shortOptions, longOptions, nullptr)) != -1) {
        switch (code) {
            case 'h':
                parsed.options.help = true;
                break;
            case 'V':
                parsed.options.version = true;
                break;
            case ':':
                parsed.error = missingValue(optopt);
                return parsed;
            case '?':
                parsed.error = unknownOption(optopt, argv[optind - 1]);
                return parsed;
            default:
                parsed.error = takeValue(parsed.options, code, optarg);
                if (!parsed.error.empty()) {
                    return parsed;
                }
        }
    }
    if (optind < argc) {
        parsed.error = "unexpected argument '" + shownValue(argv[optind]) + "'";
    }
    return parsed;
}

}  // namespace kitvu
