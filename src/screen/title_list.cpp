#include "screen/title_list.h"

#include "core/file_access.h"
#include "font/glyph_addressing.h"

namespace kitvu {

namespace {

constexpr std::int16_t titleCapacity = 40;
constexpr std::uint8_t titleEnd = 0x00;
constexpr std::uint8_t titleSpace = 0x20;
constexpr GlyphNumber ideographicSpace = 1;  // GB2312 0xA1A1

// A title longer than the list keeps its first 40 entries: the rest are read and dropped, so
// nothing is ever stored past the list's end.
void appendEntry(ProgramState& s, GlyphNumber glyph) {
    if (s.titleCount >= titleCapacity) {
        return;
    }
    s.titleCount = static_cast<std::int16_t>(s.titleCount + 1);
    s.titleList[static_cast<std::size_t>(s.titleCount)] = glyph;
}

}  // namespace

void loadTitleList(Program& p) {
    ProgramState& s = p.state;
    seekTo(p, fontFileNumber, titlePosition);
    for (;;) {
        // Bytes are not tested against the GB2312 range: any byte but the end and the space is
        // half of a character, whatever number the pair then gives.
        int lead = 0;
        int half = 1;
        while (half <= 2) {
            const std::uint8_t v = readByte(p, fontFileNumber);
            if (v == titleSpace) {
                // A lead byte waiting for its trail byte is dropped.
                appendEntry(s, ideographicSpace);
                half = 1;
                continue;
            }
            if (v == titleEnd) {
                // Reads past the end of the file yield 0x00, so every title ends.
                return;
            }
            if (half == 1) {
                lead = v;
            } else {
                appendEntry(s, glyphFromCode(lead, v));
            }
            ++half;
        }
    }
}

}  // namespace kitvu
