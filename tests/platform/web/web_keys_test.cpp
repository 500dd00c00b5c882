/*
 * Checks two functions on browser key events built by hand: dosKeyOf, which turns an event into
 * the bytes a DOS program would read, and browserKeepsKey, which tells whether the browser handles
 * the key itself. Small builders make an event from its name and physical key code and then set
 * modifier flags on it, so that they nest. The dosKeyOf tables run through one shared loop that
 * names the failing row; the focus and shortcut table has a loop of its own, because its answer is
 * a yes or no.
 */
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kitvu {
namespace {

// Extended keys are two bytes, a zero and then the scan code. The zero is made by count and
// character, since a "\0" literal converted to a string would end at once and be empty. Codes
// above 127, such as 133 for F11, keep their bit pattern in the cast.
std::string scan(int code) {
    return std::string(1, '\0') + static_cast<char>(code);
}

struct Case {
    const char* what;
    DomKeyEvent event;
    // Compared with its length, so a zero byte inside counts; empty means that the key gives the
    // program nothing.
    std::string expected;
};

// `name` is the UTF-8 text or key name the browser reports, `code` the physical key; the rows for
// keys without a position leave `code` empty.
DomKeyEvent key(const char* name, const char* code = "") {
    return DomKeyEvent{name, code};
}

// Takes a copy and sets only the flag. The name stays as it was, so a row must already give the
// shifted character: "A", not "a".
DomKeyEvent shift(DomKeyEvent event) {
    event.shift = true;
    return event;
}

DomKeyEvent ctrl(DomKeyEvent event) {
    event.ctrl = true;
    return event;
}

DomKeyEvent alt(DomKeyEvent event) {
    event.alt = true;
    return event;
}

void expectKeys(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dosKeyOf(c.event), c.expected);
    }
}

// Names arrive as UTF-8: C3 BC is ü, the single byte 81 in code page 437. The hanzi row has a
// usable physical key, KeyA, yet must not fall back to "a".
TEST(WebKeys, CharactersAreTheirCodePage437Bytes) {
    expectKeys({
        {"a", key("a", "KeyA"), "a"},
        {"Shift+A", shift(key("A", "KeyA")), "A"},
        {"space", key(" ", "Space"), " "},
        {"a digit", key("7", "Digit7"), "7"},
        {"a character of the code page", key("\xC3\xBC", "BracketLeft"), "\x81"},
        {"a character the code page lacks", key("\xE4\xB8\xAD", "KeyA"), ""},
        {"a dead key", key("Dead", "BracketLeft"), ""},
        {"a modifier alone", key("Shift", "ShiftLeft"), ""},
        {"an unnamed key", key("Unidentified"), ""},
    });
}

// F1 to F10 run from 59 to 68, but F11 and F12 are 133 and 134, so one offset can't serve all
// twelve.
TEST(WebKeys, KeysWithoutACharacterGiveTheirScanCodes) {
    expectKeys({
        {"Left", key("ArrowLeft", "ArrowLeft"), scan(75)},
        {"Right", key("ArrowRight", "ArrowRight"), scan(77)},
        {"Up", key("ArrowUp", "ArrowUp"), scan(72)},
        {"Down", key("ArrowDown", "ArrowDown"), scan(80)},
        {"Left on the keypad without Num Lock", key("ArrowLeft", "Numpad4"), scan(75)},
        {"Shift leaves a cursor key as it is", shift(key("ArrowLeft", "ArrowLeft")), scan(75)},
        {"Ctrl+Left", ctrl(key("ArrowLeft", "ArrowLeft")), scan(115)},
        {"Alt+Up", alt(key("ArrowUp", "ArrowUp")), scan(152)},
        {"Delete", key("Delete", "Delete"), scan(83)},
        {"F1", key("F1", "F1"), scan(59)},
        {"F10", key("F10", "F10"), scan(68)},
        {"F11", key("F11", "F11"), scan(133)},
        {"F12", key("F12", "F12"), scan(134)},
        {"Shift+F1", shift(key("F1", "F1")), scan(84)},
        {"Alt+F12", alt(key("F12", "F12")), scan(140)},
        {"F13 is not on a PC keyboard", key("F13", "F13"), ""},
        {"F0 is no key", key("F0"), ""},
    });
}

TEST(WebKeys, ControlKeysGiveTheirCodes) {
    expectKeys({
        {"Esc", key("Escape", "Escape"), "\x1b"},
        {"Enter", key("Enter", "Enter"), "\r"},
        {"Enter on the keypad", key("Enter", "NumpadEnter"), "\r"},
        {"Ctrl+Enter", ctrl(key("Enter", "Enter")), "\n"},
        {"Alt+Enter gives nothing", alt(key("Enter", "Enter")), ""},
        {"Backspace", key("Backspace", "Backspace"), "\b"},
        {"Tab", key("Tab", "Tab"), "\t"},
        {"Shift+Tab", shift(key("Tab", "Tab")), scan(15)},
    });
}

// A letter's place in the alphabet is its code: n is the 14th, hence 0x0e. The reported letter
// comes first, so q on KeyA gives 17; only when it isn't Latin does the physical key decide.
TEST(WebKeys, CtrlWithALetterGivesItsControlCode) {
    expectKeys({
        {"Ctrl+A", ctrl(key("a", "KeyA")), "\x01"},
        {"Ctrl+N", ctrl(key("n", "KeyN")), "\x0e"},
        {"Ctrl+Z", ctrl(key("z", "KeyZ")), "\x1a"},
        {"Ctrl+Shift+H", ctrl(shift(key("H", "KeyH"))), "\x08"},
        {"the layout's letter decides", ctrl(key("q", "KeyA")), "\x11"},
        {"a letter from a layout without Latin letters", ctrl(key("\xD1\x84", "KeyA")), "\x01"},
        {"Ctrl+[", ctrl(key("[", "BracketLeft")), "\x1b"},
        {"Ctrl+2 is the NUL character", ctrl(key("2", "Digit2")), scan(3)},
        {"Ctrl+1 gives nothing", ctrl(key("1", "Digit1")), ""},
    });
}

// Alt goes by physical key, as the composed å on KeyA shows. Ctrl and Alt together count as AltGr
// only if the character differs from the key's own: @ on KeyQ passes, a on KeyA doesn't.
TEST(WebKeys, AltWithAKeyGivesThatKeysScanCode) {
    expectKeys({
        {"Alt+A", alt(key("a", "KeyA")), scan(30)},
        {"Alt+Q", alt(key("q", "KeyQ")), scan(16)},
        {"Alt+1", alt(key("1", "Digit1")), scan(120)},
        {"Option on a Mac composes, the key decides", alt(key("\xC3\xA5", "KeyA")), scan(30)},
        {"Alt+, has none", alt(key(",", "Comma")), ""},
        {"AltGr composing a character", ctrl(alt(key("@", "KeyQ"))), "@"},
        {"Ctrl+Alt with the key's own letter gives nothing", ctrl(alt(key("a", "KeyA"))), ""},
    });
}

TEST(WebKeys, KeysWithTheSystemKeyBelongToTheSystem) {
    DomKeyEvent command = key("c", "KeyC");
    command.meta = true;
    EXPECT_EQ(dosKeyOf(command), "");
}

// Having a DOS code doesn't settle this: dosKeyOf gives bytes for Tab and F12, which the browser
// keeps here. AltGr characters carry the Ctrl flag but must not be taken for Ctrl shortcuts, or
// they could not be typed.
TEST(WebKeys, TheBrowserKeepsFocusMovesAndItsOwnShortcuts) {
    struct Kept {
        const char* what;
        DomKeyEvent event;
        bool kept;
    };
    const std::vector<Kept> cases = {
        {"Tab", key("Tab", "Tab"), true},
        {"Shift+Tab", shift(key("Tab", "Tab")), true},
        {"Ctrl+Tab is the program's", ctrl(key("Tab", "Tab")), false},
        {"F5", key("F5", "F5"), true},
        {"Shift+F5", shift(key("F5", "F5")), true},
        {"Ctrl+R", ctrl(key("r", "KeyR")), true},
        {"Ctrl+Shift+R", ctrl(shift(key("R", "KeyR"))), true},
        {"Ctrl+R on another layout, by the physical key", ctrl(key("\xD0\xBA", "KeyR")), true},
        {"Ctrl+F", ctrl(key("f", "KeyF")), true},
        {"F3", key("F3", "F3"), true},
        {"Ctrl+L", ctrl(key("l", "KeyL")), true},
        {"Alt+D", alt(key("d", "KeyD")), true},
        {"F6", key("F6", "F6"), true},
        {"F12", key("F12", "F12"), true},
        {"Ctrl+Shift+I", ctrl(shift(key("I", "KeyI"))), true},
        {"Alt+Left", alt(key("ArrowLeft", "ArrowLeft")), true},
        {"Ctrl+0 zoom", ctrl(key("0", "Digit0")), true},
        {"Ctrl+A is a jump", ctrl(key("a", "KeyA")), false},
        {"Ctrl+C is a jump", ctrl(key("c", "KeyC")), false},
        {"F1 removes a pick", key("F1", "F1"), false},
        {"Left pages the strip", key("ArrowLeft", "ArrowLeft"), false},
        {"Esc", key("Escape", "Escape"), false},
        {"a letter", key("a", "KeyA"), false},
        {"AltGr composing a character", ctrl(alt(key("@", "KeyQ"))), false},
    };
    for (const Kept& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(browserKeepsKey(c.event), c.kept);
    }
}

}  // namespace
}  // namespace kitvu
