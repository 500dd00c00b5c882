#include "options/option_parser.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "codes/shown_value.h"
#include "codes/utf8.h"

namespace kitvu {

namespace {

// getopt_long's code of entry i: past every character, so that short names keep theirs.
constexpr int firstCode = 256;

bool validUtf8(std::string_view text) {
    while (!text.empty()) {
        const utf8::Decoded d = utf8::decodeFirst(text);
        if (d.status != utf8::Status::ok) {
            return false;
        }
        text.remove_prefix(d.length);
    }
    return true;
}

std::string joined(const std::vector<std::string_view>& choices) {
    std::string names;
    for (const std::string_view choice : choices) {
        names += names.empty() ? "" : ", ";
        names += choice;
    }
    return names;
}

// Checks `text` against the entry; returns a usage error, or "" with `value` filled in.
std::string checkValue(const OptionEntry& entry, const char* text, GivenValue& value) {
    const std::string option = "--" + std::string(entry.name);
    if (text == nullptr) {
        return "";  // a switch, or an optional value left out
    }
    value.text = text;
    const std::string invalid = "invalid " +
                                (entry.subject.empty() ? option : std::string(entry.subject)) +
                                " '" + shownValue(value.text) + "'";
    switch (entry.value) {
        case OptionValue::none:
        case OptionValue::bytes:
            return "";
        case OptionValue::choice:
            for (std::size_t i = 0; i < entry.choices.size(); ++i) {
                if (entry.choices[i] == value.text) {
                    value.choice = static_cast<int>(i);
                    return "";
                }
            }
            return invalid + " (" +
                   (entry.valueHint.empty() ? joined(entry.choices)
                                            : std::string(entry.valueHint)) +
                   ")";
        case OptionValue::number: {
            // Digits and a sign alone, as a palette number is: strtol would pass over blanks
            // before the number, though not after it.
            const bool numberFirst =
                !value.text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) != 0 ||
                                        text[0] == '-' || text[0] == '+');
            char* end = nullptr;
            errno = 0;
            const long number = std::strtol(text, &end, 10);
            if (!numberFirst || *end != '\0' || errno != 0 || number < entry.minimum ||
                number > entry.maximum) {
                const std::string hint = !entry.valueHint.empty()
                                             ? std::string(entry.valueHint)
                                             : "a whole number from " +
                                                   std::to_string(entry.minimum) + " to " +
                                                   std::to_string(entry.maximum);
                return invalid + " (" + hint + ")";
            }
            value.number = number;
            return "";
        }
        case OptionValue::text:
            return validUtf8(value.text) ? "" : option + " is not valid UTF-8";
        case OptionValue::file:
            return value.text.empty() ? option + " needs a file name" : "";
    }
    return "";
}

// getopt_long keeps its place in globals: one parse at a time in the process (the library's
// renderers are made on any thread), and the globals are put back after it, for a program
// around the library that parses its own command line with getopt.
class GetoptTurn {
  public:
    GetoptTurn()
        : lock_(mutex()), index_(optind), report_(opterr), option_(optopt), value_(optarg) {}
    GetoptTurn(const GetoptTurn&) = delete;
    GetoptTurn& operator=(const GetoptTurn&) = delete;
    ~GetoptTurn() {
        optind = index_;
        opterr = report_;
        optopt = option_;
        optarg = value_;
    }

  private:
    static std::mutex& mutex() {
        static std::mutex one;
        return one;
    }

    std::lock_guard<std::mutex> lock_;
    int index_;
    int report_;
    int option_;
    char* value_;
};

// What getopt_long would have said of a bad option, had it been let to print. `missing`: the
// option needs a value and none came; `code`: getopt_long's optopt.
std::string badOption(std::span<const OptionEntry> entries, bool missing, int code,
                      const std::string& argument) {
    if (code >= firstCode) {
        const std::string name(entries[static_cast<std::size_t>(code - firstCode)].name);
        return "option '--" + name +
               (missing ? "' requires an argument" : "' doesn't allow an argument");
    }
    if (code != 0) {
        return std::string(missing ? "option requires an argument -- '" : "invalid option -- '") +
               shownValue(std::string(1, static_cast<char>(code))) + "'";
    }
    const std::string name = argument.substr(0, argument.find('='));
    int matches = 0;
    for (const OptionEntry& entry : entries) {
        if (name.size() > 2 && ("--" + std::string(entry.name)).starts_with(name)) {
            ++matches;
        }
    }
    if (matches > 1) {
        return "option '" + shownValue(name) + "' is ambiguous";
    }
    return "unrecognized option '" + shownValue(argument) + "'";
}

}  // namespace

ParsedOptions parseOptions(Command command, const std::vector<std::string>& arguments,
                           const std::function<void(const OptionEntry&, const GivenValue&)>& take) {
    const std::span<const OptionEntry> entries = optionsOf(command);
    std::vector<option> longOptions;
    std::string shortOptions = ":";  // ':' tells a missing value from an unknown option
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const OptionEntry& entry = entries[i];
        const int has = entry.argument == OptionArgument::none       ? no_argument
                        : entry.argument == OptionArgument::required ? required_argument
                                                                     : optional_argument;
        longOptions.push_back({entry.name.data(), has, nullptr, firstCode + static_cast<int>(i)});
        if (entry.shortName != 0) {
            shortOptions += entry.shortName;
            shortOptions += has == required_argument ? ":" : has == optional_argument ? "::" : "";
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt_long reorders the strings it is given and keeps its place in globals: it works
    // on a copy, from a clean start each time, and says nothing itself.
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
    const GetoptTurn turn;
    optind = 0;  // glibc: start over, including its scan of the option string
    opterr = 0;

    ParsedOptions parsed;
    int code;
    while ((code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(),
                               nullptr)) != -1) {
        const OptionEntry* entry = nullptr;
        if (code >= firstCode) {
            entry = &entries[static_cast<std::size_t>(code - firstCode)];
        } else {
            for (const OptionEntry& candidate : entries) {
                if (candidate.shortName != 0 && candidate.shortName == code) {
                    entry = &candidate;
                }
            }
        }
        if (code == ':' || code == '?' || entry == nullptr) {
            const std::string argument =
                optind > 0 ? argv[static_cast<std::size_t>(optind - 1)] : "";
            parsed.error = badOption(entries, code == ':', optopt, argument);
            return parsed;
        }
        GivenValue value;
        parsed.error = checkValue(*entry, optarg, value);
        if (parsed.error.empty()) {
            try {
                take(*entry, value);
            } catch (const OptionError& error) {
                parsed.error = error.message;
            }
        }
        if (!parsed.error.empty()) {
            return parsed;
        }
    }
    for (int i = optind; i < argc; ++i) {
        parsed.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
    }
    return parsed;
}

}  // namespace kitvu
