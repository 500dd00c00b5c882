// Writes the npm package's TypeScript types from the option table: the template's line
// "@RENDER_OPTIONS@" becomes one property of the render options for each option that
// `kitvu render` and the library both take, its name in camel case (line-gap: lineGap), its
// type from its value (a choice: its choices; a number: number; a switch: boolean; each also
// as a list, or left out: the template's Given) and its line of --help as its comment. Every other
// line of the template is copied as it is.
//
//   mknodetypes TEMPLATE OUTPUT
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "options/option_table.h"

namespace {

// The options that only the command has, which the library refuses, and those that name files
// or installed typefaces, which the package in WebAssembly has neither of: its font is its own.
constexpr std::string_view notInThePackage[] = {"help",     "list-typefaces", "verbose",
                                                "typeface", "font-file",      "font"};

std::string camelCase(std::string_view name) {
    std::string out;
    bool upper = false;
    for (const char c : name) {
        if (c == '-') {
            upper = true;
            continue;
        }
        out += upper ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return out;
}

std::string quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "'";
}

std::string typeOf(const kitvu::OptionEntry& entry) {
    std::string type;
    switch (entry.value) {
        case kitvu::OptionValue::none:
            return "boolean";
        case kitvu::OptionValue::number:
            type = "number";
            break;
        case kitvu::OptionValue::choice:
            for (const std::string_view choice : entry.choices) {
                type += (type.empty() ? "" : " | ") + quoted(choice);
            }
            break;
        case kitvu::OptionValue::text:
        case kitvu::OptionValue::bytes:
        case kitvu::OptionValue::file:
            type = "string";
            break;
    }
    // An optional value may be left out: true gives the option alone.
    return entry.argument == kitvu::OptionArgument::optional ? type + " | true" : type;
}

// The help line as a comment that cannot end early.
std::string comment(const kitvu::OptionEntry& entry) {
    std::string help(entry.help);
    for (std::size_t at; (at = help.find("*/")) != std::string::npos;) {
        help.replace(at, 2, "* /");
    }
    const std::string range =
        std::to_string(entry.minimum) + " to " + std::to_string(entry.maximum);
    if (entry.value == kitvu::OptionValue::number && help.find(range) == std::string::npos) {
        help += " (" + range + ")";
    }
    return help;
}

std::string renderOptions() {
    std::ostringstream out;
    bool first = true;
    for (const kitvu::OptionEntry& entry : kitvu::optionsOf(kitvu::Command::render)) {
        if (std::find(std::begin(notInThePackage), std::end(notInThePackage), entry.name) !=
            std::end(notInThePackage)) {
            continue;
        }
        out << (first ? "" : "\n") << "    /** " << comment(entry) << " */\n    "
            << camelCase(entry.name) << "?: Given<" << typeOf(entry) << ">;\n";
        first = false;
    }
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mknodetypes TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "mknodetypes: " << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::ostringstream made;
    for (std::string line; std::getline(in, line);) {
        made << (line == "@RENDER_OPTIONS@" ? renderOptions() : line + "\n");
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << made.str();
    out.close();
    if (!out) {
        std::cerr << "mknodetypes: " << argv[2] << ": cannot be written\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
