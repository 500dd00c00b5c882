#include "platform/terminal/terminal_keys.h"

#include <optional>
#include <vector>

#include "codes/cp437.h"
#include "codes/pc_keyboard.h"
#include "codes/utf8.h"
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
    std::optional<MouseReport> mouse;
};

Step waitForMore() {
    return {};
}
Step taken(std::size_t length, std::string key) {
    return {true, length, std::move(key), std::nullopt};
}
Step dropped(std::size_t length) {
    return {true, length, {}, std::nullopt};
}

using dosKey::Modifier;
using dosKey::NamedKey;
using dosKey::scanKey;
using enum dosKey::Modifier;

// The modifier of an xterm sequence is 1 + shift(1) + alt(2) + ctrl(4) + meta(8); a DOS keyboard
// has one scan code per key for plain, Shift, Ctrl and Alt, Ctrl taking precedence.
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

std::string namedKey(NamedKey key, Modifier modifier) {
    return scanKey(dosKey::scanCodesOf(key).of(modifier));
}

// F1..F12 (number 1..12).
std::string functionKey(int number, Modifier modifier) {
    return scanKey(dosKey::functionKeyScanCodes(number).of(modifier));
}

// Alt with a letter gives the scan code of the letter's key on a PC keyboard.
std::optional<int> altScanCode(char c) {
    return dosKey::altScanCode(static_cast<unsigned char>(c));
}

std::string csiKey(std::string_view parameters, char final) {
    if (!parameters.empty() && (parameters[0] < '0' || parameters[0] > ';')) {
        return {};  // private sequences ("?", "<", ">") are answers and reports, not keys
    }
    const std::vector<int> numbers = parameterNumbers(parameters);
    const Modifier modifier = modifierOf(numbers.size() > 1 ? numbers[1] : 1);
    switch (final) {
        case 'A':
            return namedKey(NamedKey::up, modifier);
        case 'B':
            return namedKey(NamedKey::down, modifier);
        case 'C':
            return namedKey(NamedKey::right, modifier);
        case 'D':
            return namedKey(NamedKey::left, modifier);
        case 'H':
            return namedKey(NamedKey::home, modifier);
        case 'F':
            return namedKey(NamedKey::end, modifier);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return functionKey(final - 'P' + 1, modifier);
        case 'Z':
            return scanKey(dosKey::shiftTab);
        case '~':
            break;
        default:
            return {};
    }
    switch (numbers[0]) {
        case 1:
        case 7:
            return namedKey(NamedKey::home, modifier);
        case 2:
            return namedKey(NamedKey::insert, modifier);
        case 3:
            return namedKey(NamedKey::del, modifier);
        case 4:
        case 8:
            return namedKey(NamedKey::end, modifier);
        case 5:
            return namedKey(NamedKey::pageUp, modifier);
        case 6:
            return namedKey(NamedKey::pageDown, modifier);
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
            return namedKey(NamedKey::up, plain);
        case 'B':
            return namedKey(NamedKey::down, plain);
        case 'C':
            return namedKey(NamedKey::right, plain);
        case 'D':
            return namedKey(NamedKey::left, plain);
        case 'H':
            return namedKey(NamedKey::home, plain);
        case 'F':
            return namedKey(NamedKey::end, plain);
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

// An SGR mouse report, "button;column;row" with M for a press and m for a release. The button
// number carries 4, 8 and 16 for Shift, Alt and Ctrl and 32 for motion.
std::optional<MouseReport> mouseReport(std::string_view parameters, bool press) {
    const std::vector<int> numbers = parameterNumbers(parameters);
    if (!press || numbers.size() != 3 || numbers[1] < 1 || numbers[2] < 1) {
        return std::nullopt;
    }
    const int button = numbers[0] & ~(4 | 8 | 16);
    MouseReport report;
    report.column = numbers[1];
    report.row = numbers[2];
    switch (button) {
        case 0:
            report.kind = PointerEvent::Kind::press;
            return report;
        case 64:
            report.kind = PointerEvent::Kind::scrollBack;
            return report;
        case 65:
            report.kind = PointerEvent::Kind::scrollOn;
            return report;
        default:
            return std::nullopt;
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
    const ControlSequence sequence = scanControlSequence(bytes, start);
    switch (sequence.status) {
        case ControlSequence::incomplete:
            return waitForMore();
        case ControlSequence::broken:
            // Broken off: drop what came so far, the odd byte is decoded anew.
            return dropped(sequence.end);
        case ControlSequence::complete:
            break;
    }
    if (sequence.hasIntermediates) {
        return dropped(sequence.end + 1);  // intermediates mark reports, never keys
    }
    if (!sequence.parameters.empty() && sequence.parameters[0] == '<' &&
        (sequence.final == 'M' || sequence.final == 'm')) {
        Step step = dropped(sequence.end + 1);
        step.mouse = mouseReport(sequence.parameters.substr(1), sequence.final == 'M');
        return step;
    }
    return taken(sequence.end + 1, csiKey(sequence.parameters, sequence.final));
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
    const utf8::Decoded decoded = utf8::decodeFirst(bytes);
    if (decoded.status == utf8::Status::truncated) {
        return timedOut ? dropped(decoded.length) : waitForMore();
    }
    if (decoded.status == utf8::Status::invalid) {
        return dropped(decoded.length);
    }
    const int code = unicodeToCp437(decoded.character);
    if (code < 0x20) {
        return dropped(
            decoded.length);  // not in the code page (control codes come as single bytes)
    }
    return taken(decoded.length, std::string(1, static_cast<char>(code)));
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
        return taken(1, scanKey(dosKey::ctrlSpace));  // Ctrl+@ / Ctrl+Space
    }
    if (byte < 0x80) {
        return taken(1, std::string(1, static_cast<char>(byte)));
    }
    return utf8Step(bytes, timedOut);
}

}  // namespace

double escTimeoutFromEscDelay(const char* milliseconds) {
    constexpr int longest = 10000;
    if (milliseconds == nullptr || *milliseconds == '\0') {
        return defaultEscTimeout;
    }
    int value = 0;
    for (const char* at = milliseconds; *at != '\0'; ++at) {
        if (*at < '0' || *at > '9') {
            return defaultEscTimeout;
        }
        value = value * 10 + (*at - '0');
        if (value > longest) {
            return defaultEscTimeout;
        }
    }
    return value / 1000.0;
}

void TerminalKeyDecoder::feed(std::string_view bytes, double now) {
    if (bytes.empty()) {
        return;
    }
    pending_.append(bytes);
    lastArrival_ = now;
}

std::string TerminalKeyDecoder::next(double now) {
    const bool timedOut = now >= holdDeadline();
    while (!pending_.empty() && !mouse_) {
        Step step = firstStep(pending_, timedOut);
        if (!step.complete) {
            return {};
        }
        pending_.erase(0, step.length);
        if (!step.key.empty()) {
            return step.key;
        }
        mouse_ = step.mouse;
    }
    return {};
}

}  // namespace kitvu
