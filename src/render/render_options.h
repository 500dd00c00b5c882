// The choices that shape a rendering, shared by the stages of the renderer and its front ends
// (the command line, the page's text box).
#pragma once

#include <optional>
#include <string>

#include "font/glyph_choice.h"
#include "render/effect_options.h"

namespace kitvu {

enum class RenderStyle {
    pixels,    // one character per pixel, 16 x 16 per hanzi
    wide,      // the ink or blank twice per pixel: square in a terminal
    half,      // half blocks, 16 columns x 8 rows per hanzi
    quadrant,  // quadrant blocks, 8 x 8
    braille,   // braille dots, 8 x 4
};
enum class RenderAlign { left, center, right };
// html: a whole document; htmlFragment: the <pre> alone; irc: IRC's colour codes; png: the art
// as records of one-bit rows, which the front end encodes (render/picture_writer.h).
enum class RenderFormat { text, html, svg, png, irc, htmlFragment };

struct RenderOptions {
    RenderStyle style = RenderStyle::pixels;
    FaceChoice face = FaceChoice::asTyped;
    // Printable ASCII as its full-width forms (U+FF01..U+FF5E) instead of narrow glyphs.
    bool fullWidth = false;
    // An inked pixel (pixels and wide; default "+", wide "█" twice) and a blank pixel or cell
    // (default " ", braille U+2800); any UTF-8.
    std::optional<std::string> ink;
    std::optional<std::string> blank;
    bool invert = false;
    int width = 80;  // in terminal columns (SVG: pixels); 0 never wraps
    RenderAlign align = RenderAlign::left;
    bool trim = false;  // drop blank pixel rows above and below each block, and trailing blanks
    bool crlf = false;
    RenderFormat format = RenderFormat::text;
    EffectOptions effects;
};

}  // namespace kitvu
