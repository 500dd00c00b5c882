/*
 * Turns a character into its code page byte through a hash map, built on first use by inverting
 * cp437ToUnicode.
 */
#include "codes/cp437.h"

#include <unordered_map>

namespace kitvu {

int unicodeToCp437(char32_t character) {
    if (character < 0x20 || character == 0x7F) {
        return static_cast<int>(character);
    }
    static const std::unordered_map<char32_t, int> reverse = [] {
        std::unordered_map<char32_t, int> table;
        // Counting down lets the lowest code win where two codes share a character.
        for (int code = 255; code >= 0x20; --code) {
            if (code != 0x7F) {
                table[cp437ToUnicode[code]] = code;
            }
        }
        table[U'\u00A0'] = 255;
        return table;
    }();
    const auto found = reverse.find(character);
    return found == reverse.end() ? -1 : found->second;
}

}  // namespace kitvu
