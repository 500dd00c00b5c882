// Turns the window's key-down and text-input events into keys as a DOS keyboard gives them:
// one code page 437 byte for a key with a character code, "\0" and the scan code for a key
// without one. Pure: it needs no display, only the events. Every physical key press gives at
// most one key, whether its character came through the key-down or the text input.
#pragma once

#include <SDL_keyboard.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace kitvu {

class WindowKeyTranslator {
  public:
    // At most this many keys wait; further ones are dropped, as a full keyboard buffer does.
    static constexpr std::size_t capacity = 256;

    // A key-down. Keys without a character of their own (Enter, Esc, function and cursor keys,
    // Ctrl and Alt combinations) are translated here; for the others the character comes as
    // text input. An Alt combination waits for its text: a character other than the key's own
    // means the Alt was an AltGr that composed it, and that character is the key.
    void keyDown(const SDL_Keysym& key);

    // A text input, UTF-8. Each character with a code page 437 byte is one key; others are
    // dropped. Text that follows a key-down already translated is not delivered again.
    void textInput(std::string_view utf8);

    // Ends an Alt combination whose text did not come: called once the pending events are read.
    void flush();

    bool empty() const { return keys_.empty(); }
    // The oldest waiting key, removed; "" when none is waiting.
    std::string take();

  private:
    void push(std::string key);

    std::deque<std::string> keys_;
    // A translated key-down's own text, if any comes, is dropped.
    bool swallowText_ = false;
    // An Alt combination waiting for its text.
    bool altPending_ = false;
    SDL_Keycode altSymbol_ = 0;
    std::string altKey_;
};

}  // namespace kitvu
