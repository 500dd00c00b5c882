#include "codes/character_width.h"

#include <algorithm>

#include "codes/utf8.h"

namespace kitvu {

bool doubleWidth(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

int terminalColumns(std::string_view s) {
    int columns = 0;
    while (!s.empty()) {
        const utf8::Decoded d = utf8::decodeFirst(s);
        const std::size_t length = std::max<std::size_t>(d.length, 1);
        columns += d.status == utf8::Status::ok && doubleWidth(d.character) ? 2 : 1;
        s.remove_prefix(std::min(length, s.size()));
    }
    return columns;
}

}  // namespace kitvu
