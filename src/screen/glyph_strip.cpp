#include "screen/glyph_strip.h"

#include <cassert>

#include "core/display_ops.h"
#include "core/file_access.h"
#include "core/glyph_position.h"
#include "screen/screen_layout.h"

namespace kitvu {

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
    s.drawY = layout::stripTop;
    const int last = layout::screenWidth / s.glyphSize - 2;
    for (int i = 0; i <= last; ++i) {
        s.drawX = static_cast<std::int16_t>(i * s.glyphSize + layout::stripLeft);
        drawGlyph(p);
        s.stripCursor = static_cast<std::int16_t>(s.stripCursor + 1);
    }
}

void redrawStrip(Program& p) {
    // Glyphs are put by exclusive or, so the band must be background before they go on it.
    const layout::Box band = layout::stripBand;
    p.screen.fillBox(band.x, band.y, band.width, band.height, 0);
    drawStrip(p);
}

void redrawStripInPlace(Program& p) {
    p.state.stripCursor = static_cast<std::int16_t>(p.state.stripCursor - layout::stripLength);
    redrawStrip(p);
}

}  // namespace kitvu
