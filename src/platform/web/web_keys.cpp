#include "platform/web/web_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "codes/cp437.h"
#include "codes/pc_keyboard.h"
#include "codes/utf8.h"

namespace kitvu {

namespace {

using dosKey::Modifier;
using dosKey::NamedKey;

Modifier modifierOf(const DomKeyEvent& event) {
    return event.alt     ? Modifier::alt
           : event.ctrl  ? Modifier::ctrl
           : event.shift ? Modifier::shift
                         : Modifier::plain;
}

std::optional<NamedKey> namedKeyOf(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, NamedKey>, 10> names{{
        {"ArrowUp", NamedKey::up},
        {"ArrowDown", NamedKey::down},
        {"ArrowLeft", NamedKey::left},
        {"ArrowRight", NamedKey::right},
        {"Home", NamedKey::home},
        {"End", NamedKey::end},
        {"PageUp", NamedKey::pageUp},
        {"PageDown", NamedKey::pageDown},
        {"Insert", NamedKey::insert},
        {"Delete", NamedKey::del},
    }};
    for (const auto& [name, named] : names) {
        if (name == key) {
            return named;
        }
    }
    return std::nullopt;
}

// "F1" .. "F12" as 1 .. 12.
std::optional<int> functionKeyNumber(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') {
        return std::nullopt;
    }
    int number = 0;
    for (const char digit : key.substr(1)) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        number = number * 10 + (digit - '0');
    }
    if (number < 1 || number > 12 || (key[1] == '0')) {
        return std::nullopt;
    }
    return number;
}

// The keys with a character code that no character brings.
std::optional<std::string> controlKeyOf(const DomKeyEvent& event) {
    const std::string_view key = event.key;
    if (key == "Enter") {
        if (event.alt) {
            return "";
        }
        return event.ctrl ? "\n" : "\r";
    }
    if (key == "Escape") {
        return "\x1b";
    }
    if (key == "Backspace") {
        if (event.alt) {
            return dosKey::scanKey(dosKey::altBackspace);
        }
        return event.ctrl ? "\x7f" : "\b";
    }
    if (key == "Tab") {
        if (event.alt) {
            return dosKey::scanKey(dosKey::altTab);
        }
        if (event.ctrl) {
            return dosKey::scanKey(dosKey::ctrlTab);
        }
        return event.shift ? dosKey::scanKey(dosKey::shiftTab) : "\t";
    }
    return std::nullopt;
}

// The unshifted character printed on the physical key, for the keys that Ctrl and Alt combine
// with; 0 for others. It decides where the layout's character would not (Option on a Mac
// composes other characters, Ctrl with Shift gives capitals).
char32_t ownCharacterOf(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        return static_cast<char32_t>(code[3] - 'A' + 'a');
    }
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
        return static_cast<char32_t>(code[5]);
    }
    static constexpr std::array<std::pair<std::string_view, char32_t>, 7> others{{
        {"Minus", U'-'},
        {"Equal", U'='},
        {"BracketLeft", U'['},
        {"BracketRight", U']'},
        {"Backslash", U'\\'},
        {"Space", U' '},
        {"Backquote", U'`'},
    }};
    for (const auto& [name, character] : others) {
        if (name == code) {
            return character;
        }
    }
    return 0;
}

char32_t lowerLetter(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

// Ctrl with a letter gives its control code; a few other keys have one too.
std::string ctrlKeyOf(char32_t typed, char32_t own) {
    const char32_t letter = lowerLetter(typed);
    if (letter >= U'a' && letter <= U'z') {
        return std::string(1, static_cast<char>(1 + (letter - U'a')));
    }
    switch (own) {
        case U'[':
            return "\x1b";
        case U'\\':
            return "\x1c";
        case U']':
            return "\x1d";
        case U'6':
            return "\x1e";
        case U'-':
            return "\x1f";
        case U' ':
            return " ";
        case U'2':
            return dosKey::scanKey(dosKey::ctrlSpace);
        default:
            if (own >= U'a' && own <= U'z') {
                return std::string(1, static_cast<char>(1 + (own - U'a')));
            }
            return "";
    }
}

std::string characterKey(char32_t c) {
    const int code = unicodeToCp437(c);
    // Control codes come from the named keys only.
    if (code < 0x20 || code == 0x7F) {
        return "";
    }
    return std::string(1, static_cast<char>(code));
}

}  // namespace

std::string dosKeyOf(const DomKeyEvent& event) {
    if (event.meta || event.key.empty()) {
        return "";
    }
    const Modifier modifier = modifierOf(event);
    if (const auto named = namedKeyOf(event.key)) {
        return dosKey::scanKey(dosKey::scanCodesOf(*named).of(modifier));
    }
    if (const auto number = functionKeyNumber(event.key)) {
        return dosKey::scanKey(dosKey::functionKeyScanCodes(*number).of(modifier));
    }
    if (auto control = controlKeyOf(event)) {
        return *control;
    }

    // Every other key that gives a key brings exactly one character.
    const utf8::Decoded decoded = utf8::decodeFirst(event.key);
    if (decoded.status != utf8::Status::ok || decoded.length != event.key.size()) {
        return "";
    }
    const char32_t typed = decoded.character;
    const char32_t own = ownCharacterOf(event.code);

    if (event.ctrl && event.alt) {
        // AltGr composing a character of the layout; with the key's own character it was Ctrl
        // and Alt pressed together, which gives nothing.
        if (lowerLetter(typed) == own || typed == own) {
            return "";
        }
        return characterKey(typed);
    }
    if (event.alt) {
        const auto scan = dosKey::altScanCode(own != 0 ? own : typed);
        return scan ? dosKey::scanKey(*scan) : "";
    }
    if (event.ctrl) {
        return ctrlKeyOf(typed, own);
    }
    return characterKey(typed);
}

bool browserKeepsKey(const DomKeyEvent& event) {
    const std::string_view key = event.key;
    const bool plain = !event.ctrl && !event.alt && !event.meta;
    if (key == "Tab") {
        return plain;
    }
    // Reload, find again, the address bar, full screen and the developer tools, with any
    // modifier (Shift+F5 reloads too, Shift+F3 finds back).
    if (key == "F3" || key == "F5" || key == "F6" || key == "F11" || key == "F12") {
        return true;
    }
    const char32_t own = ownCharacterOf(event.code);
    if (event.ctrl && !event.alt) {
        // Reload, find, find again, the address bar; with Shift the developer tools.
        if (own == U'r' || own == U'f' || own == U'g' || own == U'l') {
            return true;
        }
        if (event.shift && (own == U'i' || own == U'j' || own == U'c')) {
            return true;
        }
        // Zoom, and the tabs.
        return own == U'-' || own == U'=' || own == U'0' || key == "PageUp" || key == "PageDown";
    }
    if (event.alt && !event.ctrl) {
        // Back and forward, the address bar.
        return key == "ArrowLeft" || key == "ArrowRight" || own == U'd';
    }
    return false;
}

}  // namespace kitvu
