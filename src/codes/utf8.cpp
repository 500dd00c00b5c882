/*
 * Converts between UTF-8 bytes and code points, keeping no state between calls. The decoder takes
 * the sequence length and the allowed second byte from the lead, then six bits from each later
 * byte. The encoder picks the shortest form by the size of the value.
 */
#include "codes/utf8.h"

namespace kitvu::utf8 {

Decoded decodeFirst(std::string_view bytes) {
    // Where char is signed, bytes from 0x80 up would be negative without this cast and pass as
    // ASCII below.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        return {Status::ok, lead, 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    // The lowest and highest second byte each lead allows, which rules out overlong forms,
    // surrogates and values past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {Status::invalid, 0, 1};
    }
    for (std::size_t at = 1; at < length; ++at) {
        // Reached only when each byte so far was in range, so a broken sequence is never reported
        // as truncated.
        if (at >= bytes.size()) {
            return {Status::truncated, 0, at};
        }
        const auto next = static_cast<unsigned char>(bytes[at]);
        const unsigned char min = at == 1 ? low : 0x80;
        const unsigned char max = at == 1 ? high : 0xBF;
        if (next < min || next > max) {
            // The offending byte is not counted, so it can start the next character: E2 41 skips
            // one byte, then gives 'A'.
            return {Status::invalid, 0, at};
        }
        // E2 96 98 goes 0x2, 0x96, 0x2598.
        value = (value << 6) | (next & 0x3F);
    }
    return {Status::ok, value, length};
}

void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace kitvu::utf8
