// The magnified picture of a picked glyph: one text cell per pixel, mirrored in the Canvas.
#pragma once

#include "core/program.h"

namespace kitvu {

// Draws glyph selectedGlyph of the current face into slot slotCount.
void drawPreview(Program& p);

}  // namespace kitvu
