#include "render/text_decoder.h"

#include <algorithm>

#include "codes/utf8.h"

namespace kitvu {

void TextDecoder::write(std::string_view text) {
    // A character cut off at the end of the last piece goes on with the first bytes of this
    // one; whatever of those few bytes is cut off again waits for the next round.
    while (!carry_.empty() && !text.empty()) {
        std::string head = std::move(carry_);
        carry_.clear();
        const std::size_t taken = std::min<std::size_t>(text.size(), 4);
        head.append(text.substr(0, taken));
        text.remove_prefix(taken);
        decode(head);
    }
    if (carry_.empty()) {
        decode(text);
    }
}

void TextDecoder::decode(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            if (byte == '\n') {
                next_.lineEnd();
            } else if (byte != '\r') {
                next_.character(byte);
            }
            continue;
        }
        if (byte >= 0xE0 && byte <= 0xEF && text.size() - i >= 3) {
            // Three bytes (all of CJK, kana and Hangul) that are whole and well formed: read
            // here. The second byte's range rules out overlong forms (after E0) and surrogates
            // (after ED); anything else goes the strict way below.
            const auto second = static_cast<unsigned char>(text[i + 1]);
            const auto third = static_cast<unsigned char>(text[i + 2]);
            const unsigned low = byte == 0xE0 ? 0xA0 : 0x80;
            const unsigned high = byte == 0xED ? 0x9F : 0xBF;
            if (second >= low && second <= high && (third & 0xC0) == 0x80) {
                next_.character(static_cast<char32_t>((byte & 0x0Fu) << 12 | (second & 0x3Fu) << 6 |
                                                      (third & 0x3Fu)));
                i += 3;
                continue;
            }
        }
        const utf8::Decoded d = utf8::decodeFirst(text.substr(i));
        if (d.status == utf8::Status::truncated) {
            carry_.assign(text.substr(i));
            return;
        }
        if (d.status == utf8::Status::ok) {
            next_.character(d.character);
        } else {
            next_.invalidByte(byte);
        }
        i += d.length;
    }
}

void TextDecoder::finish() {
    if (!carry_.empty()) {
        next_.invalidByte(static_cast<unsigned char>(carry_[0]));
        carry_.clear();
    }
    next_.textEnd();
}

}  // namespace kitvu
