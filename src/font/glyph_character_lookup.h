// The character that a glyph's 32 bytes stand for, found by the bytes alone, for presenters that
// see images put on the screen but not the glyph numbers behind them. Bytes whose hash is that
// of a record of this build's font give that record's character (either face); any other bytes
// give 0, so that a different font file never shows a wrong character. Blank records give 0
// too. Bytes that records of several characters share (look-alikes such as Latin A, Greek
// Alpha and Cyrillic A) give the first of them in the font's order, which looks the same.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace kitvu {

using GlyphBytesCharacter = std::function<char32_t(std::span<const std::uint8_t, 32>)>;

// Builds the table once; the function returned holds it and may be copied freely.
GlyphBytesCharacter glyphCharacterByBytes();

}  // namespace kitvu
