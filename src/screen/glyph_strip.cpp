#include "screen/glyph_strip.h"

#include <cassert>

#include "core/display_ops.h"
#include "core/file_access.h"
#include "font/glyph_addressing.h"

namespace kitvu {

namespace {

constexpr std::int16_t stripTop = 416;
constexpr std::int16_t stripLeft = 2;
constexpr int screenWidth = 640;

}  // namespace

void drawGlyph(Program& p) {
    ProgramState& s = p.state;
    // Nothing is cached: the record is read afresh for every glyph drawn, so the picture
    // always follows the face that is current now.
    seekTo(p, fontFileNumber, glyphPosition(p, s.stripCursor, 1));
    const int lastWord = s.glyphSize + 2;
    assert(lastWord < static_cast<int>(s.glyphImage.size()) && "GlyphImage holds 16 rows only");
    for (int word = 3; word <= lastWord; ++word) {
        s.glyphImage[static_cast<std::size_t>(word)] = readWord(p, fontFileNumber);
    }
    putImage(p, s.drawX, s.drawY, s.glyphImage);
}

void drawStrip(Program& p) {
    ProgramState& s = p.state;
    s.drawY = stripTop;
    const int last = screenWidth / s.glyphSize - 2;
    for (int i = 0; i <= last; ++i) {
        s.drawX = static_cast<std::int16_t>(i * s.glyphSize + stripLeft);
        drawGlyph(p);
        s.stripCursor = static_cast<std::int16_t>(s.stripCursor + 1);
    }
}

void redrawStrip(Program& p) {
    // Glyphs are put by exclusive or, so the band must be background before they go on it.
    p.screen.fillBox(1, 415, 630, 17, 0);
    drawStrip(p);
}

}  // namespace kitvu
