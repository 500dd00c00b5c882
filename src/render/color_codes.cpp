/*
 * Prepares the strings that switch colours within a line of output. The constructor settles once
 * what opens and closes a line and what closes an ink; inkStart then makes the code for one colour
 * from the same syntax, depth and background. In HTML each inkStart needs an inkEnd after it,
 * while in the other syntaxes a new ink simply replaces the last.
 */
#include "render/color_codes.h"

#include <cstdio>

namespace kitvu {

namespace {

std::string ircCode(int ink, const std::optional<Color>& background) {
    char code[12];
    // Always two digits, so that a digit of the art that follows is not read as colour.
    if (background) {
        std::snprintf(code, sizeof code, "\x03%02d,%02d", ink, nearestIrcColor(background->rgb));
    } else {
        std::snprintf(code, sizeof code, "\x03%02d", ink);
    }
    return code;
}

}  // namespace

// Terminal output at depth none becomes ColorSyntax::none here, so writes() is false and every
// string stays empty.
ColorCodes::ColorCodes(ColorSyntax syntax, ColorDepth depth, const std::optional<Color>& background)
    : syntax_(depth == ColorDepth::none && syntax == ColorSyntax::terminal ? ColorSyntax::none
                                                                           : syntax),
      depth_(depth),
      background_(background) {
    switch (syntax_) {
        case ColorSyntax::none:
            break;
        case ColorSyntax::terminal:
            if (background_) {
                appendSgrColor(lineStart_, *background_, depth_, true);
            }
            // Set with or without a background, since ink alone also has to be undone at the
            // line's end.
            lineEnd_ = sgrReset;
            break;
        case ColorSyntax::irc:
            if (background_) {
                lineStart_ = ircCode(99, background_);  // 99: the client's own ink
            }
            lineEnd_ = "\x0F";
            break;
        case ColorSyntax::html:
            inkEnd_ = "</span>";
            break;  // the background is the <pre>'s
    }
}

std::string ColorCodes::inkStart(const Color& ink) const {
    std::string code;
    switch (syntax_) {
        case ColorSyntax::none:
            break;
        case ColorSyntax::terminal:
            appendSgrColor(code, ink, depth_, false);
            break;
        case ColorSyntax::irc:
            // The background goes with every ink: red on black is the control byte and then 04,01.
            code = ircCode(nearestIrcColor(ink.rgb), background_);
            break;
        case ColorSyntax::html:
            code = "<span style=\"color:" + hexColor(ink.rgb) + "\">";
            break;
    }
    return code;
}

}  // namespace kitvu
