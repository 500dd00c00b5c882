#include "screen/glyph_strip.h"
namespace kitvu {
void drawGlyph(Program&) {}
void drawStrip(Program& p) {
    p.state.stripCursor += 39;
}
void redrawStrip(Program& p) {
    drawStrip(p);
}
}  // namespace kitvu
