#include "platform/window/window_keys.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "codes/cp437.h"
#include "codes/pc_keyboard.h"
#include "codes/utf8.h"

namespace kitvu {

namespace {

// The keys that have no character code, by the window's symbol for them (Alt wins over Ctrl
// over Shift).
struct ExtendedKey {
    SDL_Keycode symbol;
    dosKey::ScanCodes codes;
};

using dosKey::functionKeyScanCodes;
using dosKey::NamedKey;
using dosKey::scanCodesOf;

constexpr std::array<ExtendedKey, 22> extendedKeys{{
    {SDLK_F1, functionKeyScanCodes(1)},           {SDLK_F2, functionKeyScanCodes(2)},
    {SDLK_F3, functionKeyScanCodes(3)},           {SDLK_F4, functionKeyScanCodes(4)},
    {SDLK_F5, functionKeyScanCodes(5)},           {SDLK_F6, functionKeyScanCodes(6)},
    {SDLK_F7, functionKeyScanCodes(7)},           {SDLK_F8, functionKeyScanCodes(8)},
    {SDLK_F9, functionKeyScanCodes(9)},           {SDLK_F10, functionKeyScanCodes(10)},
    {SDLK_F11, functionKeyScanCodes(11)},         {SDLK_F12, functionKeyScanCodes(12)},
    {SDLK_HOME, scanCodesOf(NamedKey::home)},     {SDLK_UP, scanCodesOf(NamedKey::up)},
    {SDLK_PAGEUP, scanCodesOf(NamedKey::pageUp)}, {SDLK_LEFT, scanCodesOf(NamedKey::left)},
    {SDLK_RIGHT, scanCodesOf(NamedKey::right)},   {SDLK_END, scanCodesOf(NamedKey::end)},
    {SDLK_DOWN, scanCodesOf(NamedKey::down)},     {SDLK_PAGEDOWN, scanCodesOf(NamedKey::pageDown)},
    {SDLK_INSERT, scanCodesOf(NamedKey::insert)}, {SDLK_DELETE, scanCodesOf(NamedKey::del)},
}};

// Without Num Lock the keypad is the cursor block; with it, its digits come as text.
SDL_Keycode keypadAsCursorKey(SDL_Keycode symbol) {
    switch (symbol) {
        case SDLK_KP_7:
            return SDLK_HOME;
        case SDLK_KP_8:
            return SDLK_UP;
        case SDLK_KP_9:
            return SDLK_PAGEUP;
        case SDLK_KP_4:
            return SDLK_LEFT;
        case SDLK_KP_6:
            return SDLK_RIGHT;
        case SDLK_KP_1:
            return SDLK_END;
        case SDLK_KP_2:
            return SDLK_DOWN;
        case SDLK_KP_3:
            return SDLK_PAGEDOWN;
        case SDLK_KP_0:
            return SDLK_INSERT;
        case SDLK_KP_PERIOD:
            return SDLK_DELETE;
        default:
            return symbol;
    }
}

// Alt with a letter, a digit, "-" or "=" gives the scan code of that key on a PC keyboard (the
// window's symbols for these keys are their lower-case characters).
std::string altKeyOf(SDL_Keycode symbol) {
    if (symbol < 0 || symbol > 0x7f) {
        return "";
    }
    const auto code = dosKey::altScanCode(static_cast<char32_t>(symbol));
    return code ? dosKey::scanKey(*code) : "";
}

// Ctrl with a letter gives its control code; a few other keys have one too.
std::string ctrlKeyOf(SDL_Keycode symbol) {
    if (symbol >= SDLK_a && symbol <= SDLK_z) {
        return std::string(1, static_cast<char>(1 + (symbol - SDLK_a)));
    }
    switch (symbol) {
        case SDLK_LEFTBRACKET:
            return "\x1b";
        case SDLK_BACKSLASH:
            return "\x1c";
        case SDLK_RIGHTBRACKET:
            return "\x1d";
        case SDLK_6:
            return "\x1e";
        case SDLK_MINUS:
            return "\x1f";
        case SDLK_SPACE:
            return " ";
        case SDLK_2:
            return dosKey::scanKey(dosKey::ctrlSpace);  // the NUL character
        default:
            return "";
    }
}

// The key of Enter, Esc, Backspace and Tab, which no text input brings; nullopt for others.
std::optional<std::string> controlKeyOf(SDL_Keycode symbol, bool shift, bool ctrl, bool alt) {
    switch (symbol) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (alt) {
                return "";
            }
            return ctrl ? "\n" : "\r";
        case SDLK_ESCAPE:
            return "\x1b";
        case SDLK_BACKSPACE:
            if (alt) {
                return dosKey::scanKey(dosKey::altBackspace);
            }
            return ctrl ? "\x7f" : "\b";
        case SDLK_TAB:
            if (alt) {
                return dosKey::scanKey(dosKey::altTab);
            }
            if (ctrl) {
                return dosKey::scanKey(dosKey::ctrlTab);
            }
            return shift ? dosKey::scanKey(dosKey::shiftTab) : "\t";
        default:
            return std::nullopt;
    }
}

// The characters of a UTF-8 string; a malformed sequence is skipped.
std::vector<char32_t> decodeUtf8(std::string_view text) {
    std::vector<char32_t> characters;
    while (!text.empty()) {
        const utf8::Decoded decoded = utf8::decodeFirst(text);
        if (decoded.status == utf8::Status::ok) {
            characters.push_back(decoded.character);
        }
        text.remove_prefix(decoded.length);
    }
    return characters;
}

}  // namespace

void WindowKeyTranslator::keyDown(const SDL_Keysym& key) {
    flush();
    swallowText_ = false;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    // AltGr reported as its own modifier composes characters; it is not Alt.
    const bool alt = (key.mod & KMOD_ALT) != 0 && (key.mod & KMOD_MODE) == 0;
    const SDL_Keycode symbol = (key.mod & KMOD_NUM) != 0 ? key.sym : keypadAsCursorKey(key.sym);

    for (const ExtendedKey& extended : extendedKeys) {
        if (extended.symbol == symbol) {
            const int code = alt     ? extended.codes.alt
                             : ctrl  ? extended.codes.ctrl
                             : shift ? extended.codes.shift
                                     : extended.codes.plain;
            push(dosKey::scanKey(code));
            swallowText_ = true;
            return;
        }
    }
    if (auto control = controlKeyOf(symbol, shift, ctrl, alt)) {
        if (!control->empty()) {
            push(*control);
        }
        swallowText_ = true;
        return;
    }
    if (alt) {
        // Some systems report AltGr as the right Alt: its text decides (see textInput).
        altPending_ = true;
        altSymbol_ = key.sym;
        altKey_ = ctrl ? "" : altKeyOf(key.sym);
        return;
    }
    if (ctrl) {
        const std::string control = ctrlKeyOf(key.sym);
        if (!control.empty()) {
            push(control);
        }
        // Ctrl with a key that has no control code gives nothing, not its plain character.
        swallowText_ = true;
    }
}

void WindowKeyTranslator::textInput(std::string_view utf8) {
    const std::vector<char32_t> characters = decodeUtf8(utf8);
    if (altPending_) {
        altPending_ = false;
        // The key's own character, in either case, means a real Alt.
        const bool ownCharacter =
            characters.size() == 1 &&
            (static_cast<SDL_Keycode>(characters[0]) == altSymbol_ ||
             (characters[0] >= U'A' && characters[0] <= U'Z' &&
              static_cast<SDL_Keycode>(characters[0] - U'A' + U'a') == altSymbol_));
        if (ownCharacter) {
            if (!altKey_.empty()) {
                push(altKey_);
            }
            return;
        }
    } else if (swallowText_) {
        swallowText_ = false;
        return;
    }
    for (const char32_t character : characters) {
        const int code = unicodeToCp437(character);
        // Control codes come from key-downs only, so that none arrives twice.
        if (code >= 0x20 && code != 0x7F) {
            push(std::string(1, static_cast<char>(code)));
        }
    }
}

void WindowKeyTranslator::flush() {
    if (altPending_ && !altKey_.empty()) {
        push(altKey_);
    }
    altPending_ = false;
}

std::string WindowKeyTranslator::take() {
    if (keys_.empty()) {
        return "";
    }
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void WindowKeyTranslator::push(std::string key) {
    if (keys_.size() < capacity) {
        keys_.push_back(std::move(key));
    }
}

}  // namespace kitvu
