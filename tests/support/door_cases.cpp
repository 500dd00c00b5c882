/*
 * Reads the table of cases into DoorCase values and turns a case's options into command-line
 * arguments. A row is cut at its tabs first and its text column unescaped afterwards, so an
 * escaped tab in the text can't split the row. Blank lines and lines starting with # are skipped.
 */
#include "support/door_cases.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "codes/utf8.h"

namespace kitvu::test {

namespace {

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'n') {
            out += '\n';
        } else if (next == 't') {
            out += '\t';
        } else if (next == 'u' && i + 1 < text.size() && text[i + 1] == '{') {
            const std::size_t close = text.find('}', i);
            out += utf8::encode(
                static_cast<char32_t>(std::stoul(text.substr(i + 2, close - i - 2), nullptr, 16)));
            i = close;
        } else {
            out += next;
        }
    }
    return out;
}

std::vector<std::string> fields(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    // getline yields no field after a closing separator: "a,b," cut at commas gives only a and b.
    // The empty third is added here, so a row ending in a tab keeps its last column.
    if (!line.empty() && line.back() == separator) {
        parts.emplace_back();
    }
    return parts;
}

}  // namespace

std::vector<DoorCase> doorCases() {
    std::ifstream file(KITVU_SOURCE_DIR "/tests/doors/cases.tsv");
    if (!file) {
        throw std::runtime_error("tests/doors/cases.tsv cannot be read");
    }
    std::vector<DoorCase> cases;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string> parts = fields(line, '\t');
        DoorCase doorCase;
        doorCase.name = parts.at(0);
        for (const std::string& option : fields(parts.at(1), ' ')) {
            if (!option.empty()) {
                doorCase.options.push_back(option);
            }
        }
        const std::string text = unescaped(parts.at(2));
        // An empty count means once, and 0 leaves the text empty. A row with fewer than five
        // columns makes at() throw std::out_of_range.
        const int repeat = parts.at(3).empty() ? 1 : std::stoi(parts.at(3));
        for (int i = 0; i < repeat; ++i) {
            doorCase.text += text;
        }
        doorCase.expect = parts.at(4);
        cases.push_back(std::move(doorCase));
    }
    return cases;
}

std::vector<std::string> commandLineOf(const DoorCase& doorCase) {
    std::vector<std::string> arguments{"render"};
    for (const std::string& option : doorCase.options) {
        arguments.push_back("--" + option);
    }
    return arguments;
}

}  // namespace kitvu::test
