#include "platform/window/window_keys.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "codes/cp437.h"
#include "codes/pc_keyboard.h"

namespace kitvu {

namespace {

// The keys that have no character code, by the modifier held: the scan codes of the BIOS
// keyboard services (Shift changes only the function keys; Alt wins over Ctrl over Shift).
struct ExtendedKey {
    SDL_Keycode symbol;
    int plain;
    int shifted;
    int ctrl;
    int alt;
};

constexpr std::array<ExtendedKey, 22> extendedKeys{{
    {SDLK_F1, 59, 84, 94, 104},      {SDLK_F2, 60, 85, 95, 105},
    {SDLK_F3, 61, 86, 96, 106},      {SDLK_F4, 62, 87, 97, 107},
    {SDLK_F5, 63, 88, 98, 108},      {SDLK_F6, 64, 89, 99, 109},
    {SDLK_F7, 65, 90, 100, 110},     {SDLK_F8, 66, 91, 101, 111},
    {SDLK_F9, 67, 92, 102, 112},     {SDLK_F10, 68, 93, 103, 113},
    {SDLK_F11, 133, 135, 137, 139},  {SDLK_F12, 134, 136, 138, 140},
    {SDLK_HOME, 71, 71, 119, 151},   {SDLK_UP, 72, 72, 141, 152},
    {SDLK_PAGEUP, 73, 73, 132, 153}, {SDLK_LEFT, 75, 75, 115, 155},
    {SDLK_RIGHT, 77, 77, 116, 157},  {SDLK_END, 79, 79, 117, 159},
    {SDLK_DOWN, 80, 80, 145, 160},   {SDLK_PAGEDOWN, 81, 81, 118, 161},
    {SDLK_INSERT, 82, 82, 146, 162}, {SDLK_DELETE, 83, 83, 147, 163},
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

// Alt with a letter, a digit, "-" or "=" gives the scan code of that key on a PC keyboard.
std::string altKeyOf(SDL_Keycode symbol) {
    static constexpr std::array<std::uint8_t, 26> letterScanCodes{
        30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a .. m
        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n .. z
    };
    if (symbol >= SDLK_a && symbol <= SDLK_z) {
        return dosKey::scanKey(letterScanCodes[symbol - SDLK_a]);
    }
    if (symbol >= SDLK_1 && symbol <= SDLK_9) {
        return dosKey::scanKey(120 + (symbol - SDLK_1));
    }
    switch (symbol) {
        case SDLK_0:
            return dosKey::scanKey(129);
        case SDLK_MINUS:
            return dosKey::scanKey(130);
        case SDLK_EQUALS:
            return dosKey::scanKey(131);
        default:
            return "";
    }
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
            return dosKey::scanKey(3);  // the NUL character, as code 0 and scan code 3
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
                return dosKey::scanKey(14);
            }
            return ctrl ? "\x7f" : "\b";
        case SDLK_TAB:
            if (alt) {
                return dosKey::scanKey(165);
            }
            if (ctrl) {
                return dosKey::scanKey(148);
            }
            return shift ? dosKey::scanKey(15) : "\t";
        default:
            return std::nullopt;
    }
}

// The characters of a UTF-8 string; a malformed sequence is skipped byte by byte.
std::vector<char32_t> decodeUtf8(std::string_view text) {
    std::vector<char32_t> characters;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
        }
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        if (!valid) {
            ++i;
            continue;
        }
        characters.push_back(value);
        i += length;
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
            const int code = alt     ? extended.alt
                             : ctrl  ? extended.ctrl
                             : shift ? extended.shifted
                                     : extended.plain;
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
