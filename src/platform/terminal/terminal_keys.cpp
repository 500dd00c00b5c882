#include "platform/terminal/terminal_keys.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "codes/cp437.h"
#include "codes/pc_keyboard.h"
#include "platform/terminal/terminal_parameters.h"

namespace kitvu {

namespace {

constexpr char esc = '\x1b';

// What the start of the held bytes amounts to: nothing yet (more bytes may complete it), or
// `length` bytes that give `key` ("" when they give no key and are dropped).
struct Step {
    bool complete = false;
    std::size_t length = 0;
    std::string key;
};

Step waitForMore() {
    return {};
}
Step taken(std::size_t length, std::string key) {
    return {true, length, std::move(key)};
}
Step dropped(std::size_t length) {
    return {true, length, {}};
}

using dosKey::scanKey;

// The modifier of an xterm sequence is 1 + shift(1) + alt(2) + ctrl(4) + meta(8); a DOS keyboard
// has one scan code per key for plain, Shift, Ctrl and Alt, Ctrl taking precedence.
enum Modifier { plain, shift, ctrl, alt };

Modifier modifierOf(int parameter) {
    const int bits = parameter > 1 ? parameter - 1 : 0;
    if (bits & 4) {
        return ctrl;
    }
    if (bits & (2 | 8)) {
        return alt;
    }
    return (bits & 1) ? shift : plain;
}

// Scan codes of the keys without a character, for plain, Shift, Ctrl and Alt (the extended
// codes of the PC BIOS; Shift leaves the grey cursor keys unchanged).
enum class Named { up, down, left, right, home, end, pageUp, pageDown, insert, erase };

constexpr std::array<std::array<int, 4>, 10> namedScanCodes = {{
    {72, 72, 141, 152},  // Up
    {80, 80, 145, 160},  // Down
    {75, 75, 115, 155},  // Left
    {77, 77, 116, 157},  // Right
    {71, 71, 119, 151},  // Home
    {79, 79, 117, 159},  // End
    {73, 73, 132, 153},  // PgUp
    {81, 81, 118, 161},  // PgDn
    {82, 82, 146, 162},  // Ins
    {83, 83, 147, 163},  // Del
}};

std::string namedKey(Named key, Modifier modifier) {
    return scanKey(namedScanCodes[static_cast<int>(key)][modifier]);
}

// F1..F12 (number 1..12).
std::string functionKey(int number, Modifier modifier) {
    if (number <= 10) {
        constexpr std::array<int, 4> firstCode = {59, 84, 94, 104};
        return scanKey(firstCode[modifier] + number - 1);
    }
    constexpr std::array<int, 4> f11Code = {133, 135, 137, 139};
    return scanKey(f11Code[modifier] + number - 11);
}

// Alt with a letter gives the scan code of the letter's key on a PC keyboard.
std::optional<int> altScanCode(char c) {
    static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr int firstCode[] = {16, 30, 44};
    if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
    }
    for (int row = 0; row < 3; ++row) {
        const auto at = rows[row].find(c);
        if (at != std::string_view::npos) {
            return firstCode[row] + static_cast<int>(at);
        }
    }
    if (c >= '1' && c <= '9') {
        return 120 + (c - '1');
    }
    switch (c) {
        case '0':
            return 129;
        case '-':
            return 130;
        case '=':
            return 131;
        default:
            return std::nullopt;
    }
}

std::string csiKey(std::string_view parameters, char final) {
    if (!parameters.empty() && (parameters[0] < '0' || parameters[0] > ';')) {
        return {};  // private sequences ("?", "<", ">") are answers and reports, not keys
    }
    const std::vector<int> numbers = parameterNumbers(parameters);
    const Modifier modifier = modifierOf(numbers.size() > 1 ? numbers[1] : 1);
    switch (final) {
        case 'A':
            return namedKey(Named::up, modifier);
        case 'B':
            return namedKey(Named::down, modifier);
        case 'C':
            return namedKey(Named::right, modifier);
        case 'D':
            return namedKey(Named::left, modifier);
        case 'H':
            return namedKey(Named::home, modifier);
        case 'F':
            return namedKey(Named::end, modifier);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return functionKey(final - 'P' + 1, modifier);
        case 'Z':
            return scanKey(15);  // Shift+Tab
        case '~':
            break;
        default:
            return {};
    }
    switch (numbers[0]) {
        case 1:
        case 7:
            return namedKey(Named::home, modifier);
        case 2:
            return namedKey(Named::insert, modifier);
        case 3:
            return namedKey(Named::erase, modifier);
        case 4:
        case 8:
            return namedKey(Named::end, modifier);
        case 5:
            return namedKey(Named::pageUp, modifier);
        case 6:
            return namedKey(Named::pageDown, modifier);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return functionKey(numbers[0] - 10, modifier);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return functionKey(numbers[0] - 11, modifier);
        case 23:
        case 24:
            return functionKey(numbers[0] - 12, modifier);
        default:
            return {};
    }
}

std::string ss3Key(char final) {
    switch (final) {
        case 'A':
            return namedKey(Named::up, plain);
        case 'B':
            return namedKey(Named::down, plain);
        case 'C':
            return namedKey(Named::right, plain);
        case 'D':
            return namedKey(Named::left, plain);
        case 'H':
            return namedKey(Named::home, plain);
        case 'F':
            return namedKey(Named::end, plain);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return functionKey(final - 'P' + 1, plain);
        case 'M':
            return "\r";  // Enter on the keypad in application mode
        default:
            return {};
    }
}

// ESC [ parameters intermediates final, from `start` (just after the "[").
Step csiStep(std::string_view bytes, std::size_t start) {
    // The Linux console sends F1..F5 as ESC [ [ A .. ESC [ [ E.
    if (start < bytes.size() && bytes[start] == '[') {
        if (start + 1 >= bytes.size()) {
            return waitForMore();
        }
        const char letter = bytes[start + 1];
        if (letter >= 'A' && letter <= 'E') {
            return taken(start + 2, functionKey(letter - 'A' + 1, plain));
        }
        return dropped(start + 2);
    }
    std::size_t at = start;
    while (at < bytes.size() && bytes[at] >= 0x30 && bytes[at] <= 0x3f) {
        ++at;
    }
    const std::size_t parametersEnd = at;
    while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2f) {
        ++at;
    }
    if (at >= bytes.size()) {
        return waitForMore();
    }
    const char final = bytes[at];
    if (final < 0x40 || final > 0x7e) {
        return dropped(at);  // broken off: drop what came so far, the odd byte is decoded anew
    }
    if (parametersEnd != at) {
        return dropped(at + 1);  // intermediates mark reports, never keys
    }
    return taken(at + 1, csiKey(bytes.substr(start, parametersEnd - start), final));
}

// A control string (ESC _ ... ESC \ or ESC ] ... BEL): answers that arrive after their time.
Step controlStringStep(std::string_view bytes, bool bellEnds) {
    for (std::size_t at = 2; at < bytes.size(); ++at) {
        if (bellEnds && bytes[at] == '\a') {
            return dropped(at + 1);
        }
        if (bytes[at] == esc) {
            if (at + 1 >= bytes.size()) {
                return waitForMore();
            }
            return dropped(bytes[at + 1] == '\\' ? at + 2 : at);
        }
    }
    return waitForMore();
}

Step escapeStep(std::string_view bytes, bool timedOut) {
    if (bytes.size() < 2) {
        return timedOut ? taken(1, "\x1b") : waitForMore();
    }
    const char second = bytes[1];
    Step step;
    switch (second) {
        case '[':
            step = csiStep(bytes, 2);
            break;
        case 'O':
            if (bytes.size() < 3) {
                step = waitForMore();
            } else {
                step = taken(3, ss3Key(bytes[2]));
            }
            break;
        case '_':
            step = controlStringStep(bytes, false);
            break;
        case ']':
            step = controlStringStep(bytes, true);
            break;
        default:
            if (const auto code = altScanCode(second)) {
                return taken(2, scanKey(*code));
            }
            return taken(1, "\x1b");  // Esc, then the next byte as a key of its own
    }
    if (!step.complete && timedOut) {
        // What looked like the start of a sequence was typed: Esc, then its bytes anew ("Esc O"
        // alone is Alt+O).
        if (second == 'O' && bytes.size() == 2) {
            return taken(2, scanKey(*altScanCode('O')));
        }
        return taken(1, "\x1b");
    }
    return step;
}

Step utf8Step(std::string_view bytes, bool timedOut) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t character = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        character = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        character = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        character = lead & 0x07;
    } else {
        return dropped(1);
    }
    for (std::size_t at = 1; at < length; ++at) {
        if (at >= bytes.size()) {
            return timedOut ? dropped(at) : waitForMore();
        }
        const auto next = static_cast<unsigned char>(bytes[at]);
        if ((next & 0xc0) != 0x80) {
            return dropped(at);
        }
        character = (character << 6) | (next & 0x3f);
    }
    const int code = unicodeToCp437(character);
    if (code < 0x20) {
        return dropped(length);  // not in the code page (control codes come as single bytes)
    }
    return taken(length, std::string(1, static_cast<char>(code)));
}

Step firstStep(std::string_view bytes, bool timedOut) {
    const auto byte = static_cast<unsigned char>(bytes[0]);
    if (byte == 0x1b) {
        return escapeStep(bytes, timedOut);
    }
    if (byte == 0x7f) {
        return taken(1, "\b");  // the Backspace key of most terminals
    }
    if (byte == 0) {
        return taken(1, scanKey(3));  // Ctrl+@ / Ctrl+Space
    }
    if (byte < 0x80) {
        return taken(1, std::string(1, static_cast<char>(byte)));
    }
    return utf8Step(bytes, timedOut);
}

}  // namespace

void TerminalKeyDecoder::feed(std::string_view bytes, double now) {
    if (bytes.empty()) {
        return;
    }
    pending_.append(bytes);
    lastArrival_ = now;
}

std::string TerminalKeyDecoder::next(double now) {
    const bool timedOut = now >= holdDeadline();
    while (!pending_.empty()) {
        const Step step = firstStep(pending_, timedOut);
        if (!step.complete) {
            return {};
        }
        pending_.erase(0, step.length);
        if (!step.key.empty()) {
            return step.key;
        }
    }
    return {};
}

}  // namespace kitvu
