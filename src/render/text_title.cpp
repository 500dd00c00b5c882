#include "render/text_title.h"

#include <algorithm>

#include "codes/utf8.h"

namespace kitvu {

namespace {

// Enough to name the art, never the whole book.
constexpr std::size_t titleLength = 200;

// The two characters past the controls that XML 1.0 allows nowhere, not even as references
// (strict UTF-8 has no surrogates): an SVG that named its art with them would not be XML.
bool outsideXml(char32_t c) {
    return c == 0xFFFE || c == 0xFFFF;
}

}  // namespace

std::string escapeMarkup(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void TextTitle::add(std::string_view text) {
    if (carry_.empty()) {
        addWhole(text);
        return;
    }
    // The character cut off at the end of the piece before goes on here.
    std::string joined = std::move(carry_);
    carry_.clear();
    joined.append(text);
    addWhole(joined);
}

void TextTitle::addWhole(std::string_view text) {
    while (!full_ && !text.empty()) {
        const utf8::Decoded d = utf8::decodeFirst(text);
        if (d.status == utf8::Status::truncated) {
            carry_.assign(text);
            return;
        }
        const std::size_t length = std::min(std::max<std::size_t>(d.length, 1), text.size());
        if (d.status == utf8::Status::ok && d.character >= 0x20 && d.character != 0x7F &&
            !(d.character >= 0x80 && d.character < 0xA0) && !outsideXml(d.character)) {
            addUnit(text.substr(0, length));
        } else if (d.character == '\n' && !title_.empty() && title_.back() != ' ') {
            addUnit(" ");
        }
        text.remove_prefix(length);
    }
}

void TextTitle::addUnit(std::string_view unit) {
    title_.append(unit);
    ++characters_;
    if (characters_ >= titleLength) {
        title_ += "\u2026";
        full_ = true;
    }
}

}  // namespace kitvu
