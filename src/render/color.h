// Colours as the command line names them and as terminals, IRC, HTML and SVG write them: CSS
// names, #rrggbb (or #rgb), and 0..255 for the xterm palette; each brought down to what a
// terminal shows (24-bit, the 256 palette, the 16 colours) or to the 16 colours of IRC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kitvu {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Color {
    Rgb rgb;
    std::int16_t index = -1;  // the xterm palette entry it was named by, else -1
    friend bool operator==(const Color&, const Color&) = default;
};

// What a terminal shows.
enum class ColorDepth { none, sixteen, palette, trueColor };

// nullopt: not a colour. Names are taken in any case.
std::optional<Color> parseColor(std::string_view text);

// The colour of entry n (0..255) of xterm's palette.
Rgb xtermColor(int n);
// The nearest entry of the 6 x 6 x 6 cube and grey ramp (16..255), which every 256-colour
// terminal shows alike, and the nearest of the 16 basic colours (0..15).
int nearestPaletteColor(Rgb c);
int nearestBasicColor(Rgb c);
// The nearest of IRC's 16 colours (0 white .. 15 light grey).
int nearestIrcColor(Rgb c);

// Appends the escape sequence that sets the ink (or the background) to c at `depth`; nothing
// at ColorDepth::none.
void appendSgrColor(std::string& out, const Color& c, ColorDepth depth, bool background);
// Back to the terminal's own colours.
inline constexpr std::string_view sgrReset = "\x1b[0m";

// #rrggbb, for CSS and SVG.
std::string hexColor(Rgb c);

// The colours a terminal is taken to show, from $COLORTERM and $TERM (either may be null).
ColorDepth terminalColorDepth(const char* colorterm, const char* term);

enum class ColorWhen { automatic, always, never };

// Whether terminal output is coloured: never; always; or, automatically, only to a terminal,
// not when $NO_COLOR is set to anything but "" and not for TERM=dumb.
bool colorWanted(ColorWhen when, bool toTerminal, const char* noColor, const char* term);

}  // namespace kitvu
