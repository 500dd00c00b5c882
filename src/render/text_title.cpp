#include "render/text_title.h"

#include <algorithm>

#include "codes/utf8.h"

namespace kitvu {

namespace {

// Enough to name the art, never the whole book.
constexpr std::size_t titleLength = 200;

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
    std::string joined;
    if (!carry_.empty()) {
        joined = carry_ + std::string(text.substr(0, std::min<std::size_t>(text.size(), 4)));
        text.remove_prefix(joined.size() - carry_.size());
        carry_.clear();
        add(joined);
    }
    while (!full_ && !text.empty()) {
        const utf8::Decoded d = utf8::decodeFirst(text);
        if (d.status == utf8::Status::truncated) {
            carry_.assign(text);
            return;
        }
        const std::size_t length = std::min(std::max<std::size_t>(d.length, 1), text.size());
        if (d.status == utf8::Status::ok && d.character >= 0x20 && d.character != 0x7F &&
            !(d.character >= 0x80 && d.character < 0xA0)) {
            title_.append(text.substr(0, length));
            ++characters_;
        } else if (d.character == '\n' && !title_.empty() && title_.back() != ' ') {
            title_ += ' ';
            ++characters_;
        }
        text.remove_prefix(length);
        if (characters_ >= titleLength) {
            title_ += "\u2026";
            full_ = true;
        }
    }
}

}  // namespace kitvu
