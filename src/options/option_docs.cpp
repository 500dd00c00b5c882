/*
 * Builds each text by walking optionsOf(command) in table order and adding one entry per option,
 * so the order of the table is the order the reader sees. For --help, commandHelp supplies the
 * framing text and the columns, helpName the left side and wrapped the right. The man page and
 * completion texts put their entries between the lines from their marker functions, which can also
 * be called alone to find the part in a file. Nothing is kept between calls.
 */
#include "options/option_docs.h"

namespace kitvu {

namespace {

constexpr std::size_t helpWidth = 79;

// What a command's --help says around its options, and where the words of an option's help
// begin.
struct CommandHelp {
    std::string_view name;  // as the man page's markers and the completion call the command
    // The texts before and after the options are printed as they stand, without wrapping, so their
    // line breaks are set by hand.
    std::string_view before;
    std::string_view after;
    // Counted from 0, so it is also the number of characters in front of the help words.
    std::size_t column;
    std::size_t longIndent;  // where a long name without a short one begins
};

CommandHelp commandHelp(Command command) {
    switch (command) {
        case Command::program:
            return {
                "kitvu",
                "Usage: kitvu [OPTION]...\n"
                "  or:  kitvu render [OPTION]... [TEXT]...   (kitvu render --help)\n"
                "  or:  kitvu font --export=flf|bdf [OPTION]...   (kitvu font --help)\n"
                "Turn Chinese characters into text art: browse the glyphs of the font kitvu.fnt,\n"
                "pick up to five, and on Esc they are written to TEMP.TXT in the current folder\n"
                "(or to the name you typed) as sixteen lines of text art.\n"
                "\n",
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
                "Report bugs to: " KITVU_BUG_ADDRESS "\n",
                23,
                6,
            };
        case Command::render:
            return {
                "render",
                "Usage: kitvu render [OPTION]... [TEXT]...\n"
                "Print TEXT (the arguments joined by spaces; with none, standard input line by "
                "line) as\n"
                "text art of 16 x 16 glyphs on standard output.\n"
                "\n",
                "\n"
                "A character the font does not hold, and invalid UTF-8, show as \xE2\x96\xA1 "
                "and are named on\n"
                "standard error.\n",
                21,
                2,
            };
        case Command::font:
            return {
                "font",
                "Usage: kitvu font --export=FORMAT [--chars=WHICH] [--face=FACE] [--font=FILE]\n"
                "Write the glyphs of kitvu render on standard output for other tools.\n"
                "\n",
                "",
                19,
                2,
            };
    }
    // Reached only by a value that is none of the enumerators; it gives empty texts and zero
    // columns.
    return {};
}

// The option as it begins its line of --help: "  -h, --help", "  --style=STYLE".
std::string helpName(const OptionEntry& entry, std::size_t longIndent) {
    // A short name takes six characters, as in "  -h, ", so a longIndent of 6 lines up the long
    // names, while 2 starts them level with the short ones.
    std::string name;
    if (entry.shortName != 0) {
        name += std::string("  -") + entry.shortName + ", ";
    } else {
        name += std::string(longIndent, ' ');
    }
    name += "--" + std::string(entry.name);
    if (entry.argument == OptionArgument::required) {
        name += "=" + std::string(entry.valueName);
    } else if (entry.argument == OptionArgument::optional) {
        name += "[=" + std::string(entry.valueName) + "]";
    }
    return name;
}

// `words` wrapped at helpWidth, every line but the first indented to helpColumn.
std::string wrapped(std::string_view words, std::size_t helpColumn) {
    std::string out;
    // The caller has already filled the first line up to helpColumn, so counting starts there and
    // not at 0. Widths are counted in bytes.
    std::size_t column = helpColumn;
    while (!words.empty()) {
        const std::size_t space = words.find(' ');
        const std::string_view word = words.substr(0, space);
        // At column 70 an eight-letter word still fits, as 70 + 1 + 8 = 79, and a nine-letter one
        // moves to the next line. The first word of a line is placed whatever its length, so an
        // overlong word sticks out instead of leaving an empty line.
        if (column > helpColumn && column + 1 + word.size() > helpWidth) {
            out += "\n" + std::string(helpColumn, ' ');
            column = helpColumn;
        } else if (column > helpColumn) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        // The last word needs its own case: npos + 1 wraps round to 0, which would remove nothing
        // and keep the loop going forever.
        words.remove_prefix(space == std::string_view::npos ? words.size() : space + 1);
    }
    return out;
}

// roff: a hyphen in an option's name is a minus sign, not a hyphen to break at.
std::string roffName(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c == '-' ? "\\-" : std::string(1, c);
    }
    return out;
}

// Makes the one line that .TP takes as its tag. The two-letter font macros switch fonts from one
// argument to the next and join the arguments without blanks, so a blank in the output has to be
// quoted, as in the ", " between the short and the long name.
std::string manPageTag(const OptionEntry& entry) {
    const std::string name = "\\-\\-" + roffName(entry.name);
    if (entry.shortName != 0 && entry.argument == OptionArgument::none) {
        return ".BR \\-" + std::string(1, entry.shortName) + " \", \" " + name;
    }
    if (entry.argument == OptionArgument::none) {
        return ".B " + name;
    }
    const bool optional = entry.argument == OptionArgument::optional;
    if (entry.value == OptionValue::choice) {
        // The blanks here only separate macro arguments. A required value with choices a and b
        // prints as --name=a|b, with the name and the bar bold and the choices roman. The extra
        // "[=" argument of an optional value shifts the turn, so there the choices are bold and
        // the brackets and bars roman.
        std::string tag = ".BR " + name + (optional ? " [= " : "= ");
        for (std::size_t i = 0; i < entry.choices.size(); ++i) {
            tag += (i > 0 ? " | " : "") + roffName(entry.choices[i]);
        }
        return tag + (optional ? " ]" : "");
    }
    if (optional) {
        // Three fonts are needed here, bold name, roman brackets and italic value, which a
        // two-font macro can't alternate, so they are switched inside the line.
        return ".B " + name + "\\fR[=\\fI" + std::string(entry.valueName) + "\\fR]";
    }
    return ".BI " + name + "= " + std::string(entry.valueName);
}

}  // namespace

std::string helpText(Command command) {
    const CommandHelp help = commandHelp(command);
    std::string text(help.before);
    for (const OptionEntry& entry : optionsOf(command)) {
        std::string line = helpName(entry, help.longIndent);
        // Keeps at least two blanks between name and words. With column 23, a name part of 21
        // characters stays on the line and one of 22 puts its help on the next. The test also
        // keeps the unsigned subtraction below from wrapping.
        if (line.size() + 2 > help.column) {
            line += "\n" + std::string(help.column, ' ');
        } else {
            line += std::string(help.column - line.size(), ' ');
        }
        text += line + wrapped(entry.help, help.column) + "\n";
    }
    return text + std::string(help.after);
}

MarkedPart manPageMarkers(Command command) {
    const std::string name(commandHelp(command).name);
    // The leading .\" makes each marker a roff comment, so it doesn't show on the page. Markers
    // carry no line break; the functions that use them add it.
    return {".\\\" BEGIN " + name + " options: made from the option table, kept so by a test",
            ".\\\" END " + name + " options"};
}

std::string manPageOptions(Command command) {
    const MarkedPart markers = manPageMarkers(command);
    std::string text = markers.begin + "\n";
    for (const OptionEntry& entry : optionsOf(command)) {
        // The manual text is copied without escaping, so the table must hold it as roff, unlike
        // the names, which manPageTag escapes.
        text += ".TP\n" + manPageTag(entry) + "\n" + std::string(entry.manual) + "\n";
    }
    return text + markers.end + "\n";
}

MarkedPart completionMarkers() {
    return {"    # BEGIN option values: made from the option table, kept so by a test",
            "    # END option values"};
}

// The result is a piece of a bash function: it reads command, prev and cur, which the code around
// it must have set, and its return leaves that function once a value has been dealt with.
std::string completionValues() {
    const MarkedPart markers = completionMarkers();
    std::string text = markers.begin + "\n";
    for (const Command command : allCommands) {
        // The program's own mode is tested as "interactive" here, though its man page markers say
        // "kitvu".
        const std::string_view name =
            command == Command::program ? "interactive" : commandHelp(command).name;
        text += "    if [[ $command == " + std::string(name) + " ]]; then\n";
        text += "        case $prev in\n";
        std::string free;  // the options whose value is anything: nothing to offer
        for (const OptionEntry& entry : optionsOf(command)) {
            const std::string option = "--" + std::string(entry.name);
            std::string action;
            // Listed choices come first, whatever the kind of value, so a file or number option
            // that has choices offers those words.
            if (entry.value != OptionValue::none && !entry.choices.empty()) {
                std::string words;
                for (const std::string_view choice : entry.choices) {
                    words += (words.empty() ? "" : " ") + std::string(choice);
                }
                // The shell splits this list at blanks and the single quotes enclose it, so a
                // choice can contain neither.
                action = "COMPREPLY=($(compgen -W '" + words + "' -- \"$cur\"))";
            } else if (entry.value == OptionValue::file) {
                action = "_filedir" +
                         (entry.fileSuffix.empty() ? "" : " " + std::string(entry.fileSuffix));
            } else if (entry.value != OptionValue::none) {
                // These options share one branch, with a pattern such as "--a | --b", written
                // after the loop. It returns without offering anything.
                free += (free.empty() ? "" : " | ") + option;
                continue;
            } else {
                // A switch takes no value, so it gets no branch and the shell carries on after the
                // case.
                continue;
            }
            text += "            " + option + ")\n";
            text += "                " + action + "\n";
            text += "                return\n";
            text += "                ;;\n";
        }
        // Without such options the pattern would be empty, and a branch with no pattern is a
        // syntax error in bash.
        if (!free.empty()) {
            text += "            " + free + ")\n                return\n                ;;\n";
        }
        text += "        esac\n";
        text += "    fi\n";
    }
    return text + markers.end + "\n";
}

}  // namespace kitvu
