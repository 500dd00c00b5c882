// The choices of the effects stage and of the writers' colours and frames: what the command
// line (and the page's text box) asks for beyond the glyphs and their layout.
#pragma once

#include <vector>

#include "render/color.h"
#include "render/color_plan.h"

namespace kitvu {

enum class BorderStyle { single, doubleLine, rounded, heavy, ascii };

// flip: top to bottom; flop: left to right; the turns are clockwise.
enum class Transform { flip, flop, rotate90, rotate180, rotate270 };

// One ring around the art, the first given innermost: blank cells, or a border's line.
struct FrameLayer {
    bool border = false;
    BorderStyle style = BorderStyle::single;
    int padding = 0;  // cells on each side, when not a border
};

struct EffectOptions {
    ColorOptions color;
    // The colours terminal output is written in; none writes no escapes at all (a pipe,
    // NO_COLOR, TERM=dumb). IRC, HTML and SVG always colour.
    ColorDepth depth = ColorDepth::none;
    std::vector<Transform> transforms;  // in the order given
    std::vector<FrameLayer> frames;
    bool vertical = false;
    int height = 0;   // the page's height in output rows (SVG: pixels); 0: unbounded
    int spacing = 0;  // pixels between characters; negative overlaps them
    int lineGap = 0;  // blank pixel rows between lines (vertical: pixels between columns)
    int scale = 8;    // SVG units per pixel
};

}  // namespace kitvu
