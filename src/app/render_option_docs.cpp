/*
 * Makes three texts from the render option table: the --help page, the man page's option list and
 * a piece of bash completion. Each walks the entries in table order and picks its form from the
 * entry's argument and value kinds, so a new entry needs no change here unless it brings a new
 * kind. The functions only build and return strings.
 */
#include "app/render_option_docs.h"

#include "app/render_option_table.h"

namespace kitvu {

namespace {

constexpr std::size_t helpColumn = 21;  // where the words of an option's help begin
constexpr std::size_t helpWidth = 79;

// The option as it begins its line of --help: "  -h, --help", "  --style=STYLE".
std::string helpName(const RenderOptionEntry& entry) {
    std::string name = "  ";
    if (entry.shortName != 0) {
        name += std::string("-") + entry.shortName + ", ";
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
std::string wrapped(std::string_view words) {
    std::string out;
    std::size_t column = helpColumn;
    while (!words.empty()) {
        const std::size_t space = words.find(' ');
        const std::string_view word = words.substr(0, space);
        // The 1 is the blank before the word. From column 70 a word of 8 ends at 79 and stays,
        // while one of 9 goes to the next line. The first word on a line is set down whatever its
        // length, so an overlong one is neither split nor put off for ever.
        if (column > helpColumn && column + 1 + word.size() > helpWidth) {
            out += "\n" + std::string(helpColumn, ' ');
            column = helpColumn;
        } else if (column > helpColumn) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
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

// roff's .BR and .BI join their arguments without blanks and change font at each one, so the
// spaces below only part the arguments. The help entry gives `.BR \-h ", " \-\-help`: bold, roman,
// bold.
std::string manPageTag(const RenderOptionEntry& entry) {
    const std::string name = "\\-\\-" + roffName(entry.name);
    if (entry.shortName != 0 && entry.argument == OptionArgument::none) {
        return ".BR \\-" + std::string(1, entry.shortName) + " \", \" " + name;
    }
    if (entry.argument == OptionArgument::none) {
        return ".B " + name;
    }
    const bool optional = entry.argument == OptionArgument::optional;
    if (entry.value == OptionValue::choice) {
        std::string tag = ".BR " + name + (optional ? " [= " : "= ");
        for (std::size_t i = 0; i < entry.choices.size(); ++i) {
            tag += (i > 0 ? " | " : "") + roffName(entry.choices[i]);
        }
        return tag + (optional ? " ]" : "");
    }
    if (optional) {
        // Bold name, roman brackets and italic value make three fonts, more than a two-font macro
        // can alternate, so the changes are written inline.
        return ".B " + name + "\\fR[=\\fI" + std::string(entry.valueName) + "\\fR]";
    }
    return ".BI " + name + "= " + std::string(entry.valueName);
}

}  // namespace

std::string renderHelpText() {
    std::string text =
        "Usage: kitvu render [OPTION]... [TEXT]...\n"
        "Print TEXT (the arguments joined by spaces; with none, standard input line by line) as\n"
        "text art of 16 x 16 glyphs on standard output.\n"
        "\n";
    for (const RenderOptionEntry& entry : renderOptionTable()) {
        std::string line = helpName(entry);
        // At least two blanks part the name from its help. `  --style=STYLE` is 15 long and gets
        // 6; a name longer than 19 has its line to itself, with the help begun below it.
        if (line.size() + 2 > helpColumn) {
            line += "\n" + std::string(helpColumn, ' ');
        } else {
            line += std::string(helpColumn - line.size(), ' ');
        }
        text += line + wrapped(entry.help) + "\n";
    }
    text +=
        "\n"
        "A character the font does not hold, and invalid UTF-8, show as \xE2\x96\xA1 and are named "
        "on\n"
        "standard error.\n";
    return text;
}

std::string renderManPageOptions() {
    std::string text = std::string(manPageBegin) + "\n";
    for (const RenderOptionEntry& entry : renderOptionTable()) {
        // roff takes the one line after .TP as the tag, so manPageTag() must not return a line
        // break. The manual text is roff already and goes in unescaped.
        text += ".TP\n" + manPageTag(entry) + "\n" + std::string(entry.manual) + "\n";
    }
    return text + std::string(manPageEnd) + "\n";
}

std::string renderCompletionValues() {
    std::string text = std::string(completionBegin) + "\n";
    text += "    if [[ $command == render ]]; then\n";
    text += "        case $prev in\n";
    std::string free;  // the options whose value is anything: nothing to offer
    for (const RenderOptionEntry& entry : renderOptionTable()) {
        const std::string name = "--" + std::string(entry.name);
        std::string action;
        if (entry.value == OptionValue::choice) {
            std::string words;
            for (const std::string_view choice : entry.choices) {
                words += (words.empty() ? "" : " ") + std::string(choice);
            }
            action = "COMPREPLY=($(compgen -W '" + words + "' -- \"$cur\"))";
        } else if (entry.value == OptionValue::file) {
            action =
                "_filedir" + (entry.fileSuffix.empty() ? "" : " " + std::string(entry.fileSuffix));
        } else if (entry.value != OptionValue::none) {
            // Options with free text or a number share one case that returns without an offer, so
            // the completion goes no further where a value belongs.
            free += (free.empty() ? "" : " | ") + name;
            continue;
        } else {
            // A switch gets no case, since the word after it is not its value.
            continue;
        }
        text += "            " + name + ")\n";
        text += "                " + action + "\n";
        text += "                return\n";
        text += "                ;;\n";
    }
    // Without such options the case would have an empty pattern, which bash refuses as a syntax
    // error.
    if (!free.empty()) {
        text += "            " + free + ")\n                return\n                ;;\n";
    }
    text += "        esac\n";
    text += "    fi\n";
    return text + std::string(completionEnd) + "\n";
}

}  // namespace kitvu
