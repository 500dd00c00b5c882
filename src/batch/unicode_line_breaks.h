// Unicode's line breaking rules (UAX #14) for the renderer's layout, from libunibreak, which is
// opened at run time the first time a line has to be broken: a run that never wraps a line
// never loads it (the browser build has it compiled in). Where the library cannot be opened,
// lines break between any two glyphs.
#pragma once

#include "render/line_layout.h"

namespace kitvu {

LineBreakRules unicodeLineBreaks();

}  // namespace kitvu
