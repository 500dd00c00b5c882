/*
 * Reads a script once from left to right: a character outside angle brackets becomes a one-byte
 * key, and a bracketed name is looked up without regard to case, then tried as x or s with two hex
 * digits. The first mistake ends the pass with a message in error, while the keys read before it
 * stay in the result, so error has to be checked before keys is used.
 */
#include "options/key_notation.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "codes/pc_keyboard.h"
#include "codes/shown_value.h"

namespace kitvu {

namespace {

using dosKey::scanKey;

const std::map<std::string, std::string, std::less<>>& namedKeys() {
    // Built on the first call and shared by later ones. The names must be lower case, because the
    // parser lowers a name before it looks it up.
    static const std::map<std::string, std::string, std::less<>> keys = [] {
        std::map<std::string, std::string, std::less<>> table = {
            {"esc", "\x1b"},
            {"enter", "\r"},
            {"space", " "},
            {"tab", "\t"},
            {"bs", "\b"},
            {"lt", "<"},
            {"del", scanKey(dosKey::del)},
            {"ins", scanKey(dosKey::insert)},
            {"home", scanKey(dosKey::home)},
            {"end", scanKey(dosKey::end)},
            {"pgup", scanKey(dosKey::pageUp)},
            {"pgdn", scanKey(dosKey::pageDown)},
            {"left", scanKey(dosKey::left)},
            {"right", scanKey(dosKey::right)},
            {"up", scanKey(dosKey::up)},
            {"down", scanKey(dosKey::down)},
            {"f11", scanKey(dosKey::f11)},
            {"f12", scanKey(dosKey::f12)},
        };
        // Counts on F1 to F10 having consecutive scan codes: f = 10 takes dosKey::f1 + 9. F11 and
        // F12 have their own entries above.
        for (int f = 1; f <= 10; ++f) {
            table["f" + std::to_string(f)] = scanKey(dosKey::f1 + f - 1);
        }
        // c-a gives byte 1 and c-z byte 26, so c-m is the same key as enter (13) and c-i the same
        // as tab (9).
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            table[std::string("c-") + letter] = std::string(1, static_cast<char>(letter - 'a' + 1));
        }
        return table;
    }();
    return keys;
}

// Returns 0 to 255, or -1 unless there are exactly two hex digits: "1b" gives 1 * 16 + 11 = 27.
int hexValue(std::string_view digits) {
    if (digits.size() != 2) {
        return -1;
    }
    int value = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return -1;
        }
        value = value * 16 + (std::isdigit(static_cast<unsigned char>(c))
                                  ? c - '0'
                                  : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    return value;
}

}  // namespace

KeyScript parseKeyScript(std::string_view script) {
    KeyScript result;
    std::size_t at = 0;
    while (at < script.size()) {
        if (script[at] != '<') {
            // A ">" without an opening bracket lands here too, as a plain key.
            result.keys.emplace_back(1, script[at]);
            ++at;
            continue;
        }
        const std::size_t close = script.find('>', at);
        if (close == std::string_view::npos) {
            // Positions count from 1: "ab<Esc" reports position 3.
            result.error = "unclosed '<' at position " + std::to_string(at + 1);
            return result;
        }
        const std::string_view name = script.substr(at + 1, close - at - 1);
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto& table = namedKeys();
        if (const auto found = table.find(lower); found != table.end()) {
            result.keys.push_back(found->second);
        } else if (lower.size() == 3 && (lower[0] == 'x' || lower[0] == 's') &&
                   hexValue(lower.substr(1)) >= 0) {
            const int value = hexValue(lower.substr(1));
            if (lower[0] == 'x') {
                result.keys.emplace_back(1, static_cast<char>(value));
            } else {
                result.keys.push_back(scanKey(value));
            }
        } else {
            result.error = "unknown key <" + shownValue(name) + ">";
            return result;
        }
        at = close + 1;
    }
    return result;
}

}  // namespace kitvu
