/*
 * Replays short sequences of window events through a WindowKeyTranslator and compares the DOS keys
 * that come out, byte for byte. A table case holds its events and the keys they must give;
 * translate feeds them in order to one translator, flushes it and drains its queue. Comparing the
 * whole list means that a lost, doubled or reordered key fails, not just a wrong one. Two smaller
 * tests cover the ends of the queue: more keys than it holds, and a take when nothing is there.
 */
#include "platform/window/window_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/pc_keyboard.h"

namespace kitvu {
namespace {

// One event as the window delivers it: a key-down (symbol and modifiers) or a text input.
struct Event {
    // Stays 0 for a text event; translate reads it only when isText is false.
    SDL_Keycode symbol = 0;
    Uint16 modifiers = KMOD_NONE;
    std::string text;
    bool isText = false;
};

Event down(SDL_Keycode symbol, Uint16 modifiers = KMOD_NONE) {
    return {symbol, modifiers, "", false};
}

Event text(std::string utf8) {
    return {0, KMOD_NONE, std::move(utf8), true};
}

using dosKey::scanKey;

// Feeds the events the way the window does, flushing once they are all read.
std::vector<std::string> translate(const std::vector<Event>& events) {
    // A new translator for each call, so that a key still waiting for its text cannot leak into
    // the next case.
    WindowKeyTranslator translator;
    for (const Event& event : events) {
        if (event.isText) {
            translator.textInput(event.text);
        } else {
            // Zeroed first, so the fields left unset, such as the scancode, are the same in every
            // event and the expected keys rest on symbol and modifiers alone.
            SDL_Keysym key{};
            key.sym = event.symbol;
            key.mod = event.modifiers;
            translator.keyDown(key);
        }
    }
    // An Alt key depends on what follows: "q" after Alt+Q leaves the scan key, "@" replaces it.
    // The flush says that nothing more is coming, which settles a last key such as Alt+M without
    // text.
    translator.flush();
    std::vector<std::string> keys;
    // Asks empty() first because take() on an empty queue returns an empty string instead of
    // failing, so its result could not end the loop by an error.
    while (!translator.empty()) {
        keys.push_back(translator.take());
    }
    return keys;
}

struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> keys;
};

TEST(WindowKeys, EachKeyPressGivesTheKeyOfADosKeyboard) {
    const Uint16 numLock = KMOD_NUM;
    // An empty key list means the events must give nothing. Ctrl+letter is the letter's place in
    // the alphabet, so Ctrl+Z is 26, \x1a. The bytes c3 a9 are U+00E9, which code page 437 holds
    // at 82. Some literals are split in two because a hex escape takes every hex digit after it:
    // "\xac" directly followed by b would read as one escape.
    const std::vector<Case> cases = {
        {"a letter comes through its text", {down(SDLK_a), text("a")}, {"a"}},
        {"a shifted letter", {down(SDLK_a, KMOD_LSHIFT), text("A")}, {"A"}},
        {"space", {down(SDLK_SPACE), text(" ")}, {" "}},
        {"Enter", {down(SDLK_RETURN)}, {"\r"}},
        {"Enter whose text comes too is one key", {down(SDLK_RETURN), text("\r")}, {"\r"}},
        {"keypad Enter", {down(SDLK_KP_ENTER, numLock)}, {"\r"}},
        {"Ctrl+Enter is line feed", {down(SDLK_RETURN, KMOD_LCTRL)}, {"\n"}},
        {"Esc", {down(SDLK_ESCAPE)}, {"\x1b"}},
        {"Backspace", {down(SDLK_BACKSPACE)}, {"\b"}},
        {"Tab with its text", {down(SDLK_TAB), text("\t")}, {"\t"}},
        {"Shift+Tab", {down(SDLK_TAB, KMOD_LSHIFT)}, {scanKey(15)}},
        {"Ctrl+A", {down(SDLK_a, KMOD_LCTRL)}, {"\x01"}},
        {"Ctrl+M equals Enter", {down(SDLK_m, KMOD_RCTRL)}, {"\r"}},
        {"Ctrl+Z", {down(SDLK_z, KMOD_LCTRL)}, {"\x1a"}},
        {"Ctrl+C with a stray text is one key", {down(SDLK_c, KMOD_LCTRL), text("c")}, {"\x03"}},
        {"Ctrl with a key without control code", {down(SDLK_1, KMOD_LCTRL), text("1")}, {}},
        {"F1", {down(SDLK_F1)}, {scanKey(59)}},
        {"F10", {down(SDLK_F10)}, {scanKey(68)}},
        {"F11", {down(SDLK_F11)}, {scanKey(133)}},
        {"F12", {down(SDLK_F12)}, {scanKey(134)}},
        {"Shift+F1 is a key of its own", {down(SDLK_F1, KMOD_LSHIFT)}, {scanKey(84)}},
        {"Up", {down(SDLK_UP)}, {scanKey(72)}},
        {"Left", {down(SDLK_LEFT)}, {scanKey(75)}},
        {"Right", {down(SDLK_RIGHT)}, {scanKey(77)}},
        {"Down", {down(SDLK_DOWN)}, {scanKey(80)}},
        {"Home", {down(SDLK_HOME)}, {scanKey(71)}},
        {"End", {down(SDLK_END)}, {scanKey(79)}},
        {"PgUp", {down(SDLK_PAGEUP)}, {scanKey(73)}},
        {"PgDn", {down(SDLK_PAGEDOWN)}, {scanKey(81)}},
        {"Ins", {down(SDLK_INSERT)}, {scanKey(82)}},
        {"Del with its text", {down(SDLK_DELETE), text("\x7f")}, {scanKey(83)}},
        {"Shift+Left is Left", {down(SDLK_LEFT, KMOD_RSHIFT)}, {scanKey(75)}},
        {"Ctrl+Left", {down(SDLK_LEFT, KMOD_LCTRL)}, {scanKey(115)}},
        {"keypad 4 without Num Lock is Left", {down(SDLK_KP_4)}, {scanKey(75)}},
        {"keypad 4 with Num Lock is the digit", {down(SDLK_KP_4, numLock), text("4")}, {"4"}},
        {"Alt+Q with its text", {down(SDLK_q, KMOD_LALT), text("q")}, {scanKey(16)}},
        {"Alt+M without text", {down(SDLK_m, KMOD_LALT)}, {scanKey(50)}},
        {"Alt+A then a plain b",
         {down(SDLK_a, KMOD_LALT), down(SDLK_b), text("b")},
         {scanKey(30), "b"}},
        {"Alt+Shift+Q", {down(SDLK_q, KMOD_LALT | KMOD_LSHIFT), text("Q")}, {scanKey(16)}},
        {"Alt+1", {down(SDLK_1, KMOD_RALT), text("1")}, {scanKey(120)}},
        {"Alt with a key without scan code", {down(SDLK_SEMICOLON, KMOD_LALT), text(";")}, {}},
        {"AltGr reported as Alt composes", {down(SDLK_q, KMOD_RALT), text("@")}, {"@"}},
        {"AltGr as a mode key composes", {down(SDLK_q, KMOD_MODE), text("@")}, {"@"}},
        {"Latin letter to code page 437", {down(SDLK_e), text("\xc3\xa9")}, {"\x82"}},
        {"character outside code page 437 is dropped",
         {text("a\xe2\x82\xac"
               "b")},
         {"a", "b"}},
        {"malformed UTF-8 is skipped",
         {text("\xff\xc3"
               "a")},
         {"a"}},
        {"control characters never come from text", {text("\t")}, {}},
        {"a key that is not known gives nothing",
         {down(SDLK_CAPSLOCK), down(SDLK_PRINTSCREEN)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translate(c.events), c.keys);
    }
}

TEST(WindowKeys, KeysBeyondTheBufferAreDropped) {
    // Each text gives one key and translate takes none before all are fed, so the last ten find
    // the queue full. As the keys are all alike, only their number is checked, not which ones were
    // kept.
    std::vector<Event> events(WindowKeyTranslator::capacity + 10, text("x"));
    EXPECT_EQ(translate(events).size(), WindowKeyTranslator::capacity);
}

TEST(WindowKeys, TakeOnAnEmptyQueueGivesTheEmptyKey) {
    WindowKeyTranslator translator;
    EXPECT_EQ(translator.take(), "");
}

}  // namespace
}  // namespace kitvu
