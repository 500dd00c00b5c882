// Turns a browser's key-down event into the key a DOS keyboard gives for it: one code page 437
// byte for a key with a character code, "\0" and the scan code for a key without one, or ""
// for a press that gives no key (a modifier alone, a dead key, a character the code page lacks).
// Pure: it needs no browser, only the event's fields, so that native tests cover it.
#pragma once

#include <string>
#include <string_view>

namespace kitvu {

struct DomKeyEvent {
    std::string_view key;   // KeyboardEvent.key: "a", "A", "Enter", "ArrowLeft", "F1", " "
    std::string_view code;  // KeyboardEvent.code, the physical key: "KeyA", "Digit2", "Numpad4"
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// Alt wins over Ctrl over Shift, as on a PC. Ctrl and Alt held together with a character key
// are AltGr composing that character. Keys with the Meta (Windows, Command) key belong to the
// system and give nothing.
std::string dosKeyOf(const DomKeyEvent& event);

// The keys the screen leaves to the browser although a DOS keyboard has them: Tab and Shift+Tab
// move the focus on (a keyboard user is never held in the screen), and the browser's own
// shortcuts for reload, find, the address bar, the developer tools, full screen and history
// keep working. Ctrl+F, Ctrl+L and Ctrl+R are jumps in the program: the page's on-screen jump
// keys still send them.
bool browserKeepsKey(const DomKeyEvent& event);

}  // namespace kitvu
