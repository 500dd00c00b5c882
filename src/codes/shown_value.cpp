/*
 * Walks a value from front to back, one decoded character or one undecodable byte per turn, and
 * appends either the original bytes or an escape. The limit counts turns, not output length, so
 * `\x07` costs one like a plain letter.
 */
#include "codes/shown_value.h"

#include <cstdio>

#include "codes/character_width.h"
#include "codes/utf8.h"

namespace kitvu {

namespace {

void appendByte(std::string& out, unsigned byte) {
    // Room for four characters and the final zero, enough because both callers pass at most 0xFF.
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    out += text;
}

void appendCodePoint(std::string& out, char32_t c) {
    char text[12];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    out += text;
}

bool noncharacter(char32_t c) {
    // The mask ignores the plane and the lowest bit: 0x1FFFF & 0xFFFE is 0xFFFE, so the last two
    // code points of each plane match.
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// Characters that a terminal draws as nothing, or that move or reorder the text around them.
bool unseen(char32_t c) {
    return characterKind(c) == CharacterKind::control ||
           characterKind(c) == CharacterKind::invisible || c == 0x2028 || c == 0x2029 ||
           noncharacter(c);
}

}  // namespace

std::string shownValue(std::string_view value) {
    std::string out;
    out.reserve(value.size() < shownValueCharacters ? value.size() : shownValueCharacters);
    std::size_t shown = 0;
    while (!value.empty()) {
        // Tested only while input remains: exactly 200 characters get no mark, a 201st does.
        if (shown == shownValueCharacters) {
            out += "\xE2\x80\xA6";  // …
            break;
        }
        ++shown;
        const utf8::Decoded d = utf8::decodeFirst(value);
        if (d.status != utf8::Status::ok) {
            appendByte(out, static_cast<unsigned char>(value[0]));
            // One byte goes, whatever length was decoded, so the next is tried afresh: a final E2
            // 80 becomes `\xE2\x80`.
            value.remove_prefix(1);
            continue;
        }
        const char32_t c = d.character;
        if (c == 0x1B) {
            out += "\\e";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            appendByte(out, static_cast<unsigned>(c));
        } else if (c >= 0x80 && unseen(c)) {
            appendCodePoint(out, c);
        } else {
            out.append(value.substr(0, d.length));
        }
        value.remove_prefix(d.length);
    }
    return out;
}

}  // namespace kitvu
