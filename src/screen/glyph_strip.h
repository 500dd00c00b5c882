// The strip of 39 glyphs that the user browses, and the one-glyph drawing it is made of.
#pragma once

#include "core/program.h"

namespace kitvu {

// Reads glyph stripCursor of the current face and puts it at (drawX, drawY).
void drawGlyph(Program& p);
// Draws glyphs stripCursor .. stripCursor + 38 at y = 416; leaves stripCursor 39 higher.
void drawStrip(Program& p);
// Clears the strip's band and draws the strip from stripCursor.
void redrawStrip(Program& p);
// Redraws the same 39 glyph numbers as the strip on the screen (stripCursor is one past them),
// read from the face that is current now.
void redrawStripInPlace(Program& p);

}  // namespace kitvu
