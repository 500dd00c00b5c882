#include "font/glyph_addressing.h"

namespace kitvu {

namespace {

constexpr std::int16_t firstCodeByte = 161;  // 0xA1, the first byte of every GB2312 row
constexpr std::int16_t lastSymbolRow = 14;
// The rows of lead bytes 0xA8..0xAF hold no records, so the hanzi rows close up behind the
// symbol rows. Only rows past 0xAF are shifted: lead bytes 0xA8..0xAF land on the first hanzi
// rows, and the trail byte is never shifted.
constexpr std::int16_t absentRows = 8;
constexpr std::int16_t rowCells = 94;

}  // namespace

GlyphNumber glyphFromCode(int lead, int trail) {
    auto row = static_cast<std::int16_t>(lead - firstCodeByte);
    if (row > lastSymbolRow) {
        row = static_cast<std::int16_t>(row - absentRows);
    }
    const auto column = static_cast<std::int16_t>(trail - firstCodeByte);
    return static_cast<GlyphNumber>(rowCells * row + column + 1);
}

std::int32_t glyphPosition(std::int32_t faceOffset, std::int16_t glyphSize, GlyphNumber n,
                           std::int16_t row) {
    // Every term is whole for any glyph size that is a multiple of 8, and the position is
    // 32-bit because face 2 lies beyond 65,535.
    const std::int32_t size = glyphSize;
    return size * size * (std::int32_t{n} - 1) / 8 + 1 + (std::int32_t{row} - 1) * size / 8 +
           faceOffset;
}

}  // namespace kitvu
