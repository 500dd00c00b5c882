/*
 * Holds the option table that the command-line parser, the help texts and the manual texts draw
 * on: one entry per option, with its value rules, its wording and a lambda that writes the checked
 * value into the command's own request structure. The table is built once, on the first call of
 * optionTable, and optionsOf and findOption hand out views and pointers into that single copy. The
 * lambdas run in the order the options were given, so plain settings are overwritten by a later
 * option while frames and transforms pile up in lists. A lambda that finds a value it cannot use
 * throws OptionError, which the parser turns into a usage error.
 */
#include "options/option_table.h"

#include <algorithm>
#include <string>

#include "codes/shown_value.h"
#include "options/key_notation.h"
#include "options/program_options.h"

// Each entry names only the fields it needs; GCC 12 warns of the rest although designated
// initializers give them their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kitvu {

namespace {

using Request = RenderRequest;
using Value = GivenValue;

// Turns the value of a single-colour option into a Color, or throws, so that a caller can assign
// the result directly and the request keeps its old colour when the text is bad. The option name
// comes without its dashes and serves the message alone: "fg" with the value nosuch gives a
// message that begins with invalid --fg 'nosuch'.
Color colorValue(std::string_view option, std::string_view text) {
    const std::optional<Color> color = parseColor(text);
    if (!color) {
        // The name is copied into a std::string because operator+ does not join a string literal
        // and a string_view. The user's text goes through shownValue before it is quoted, here as
        // in gradientValue, and is not put into the message raw.
        throw OptionError{"invalid --" + std::string(option) + " '" + shownValue(text) +
                          "' (a CSS colour name, #rrggbb or 0..255)"};
    }
    return *color;
}

// Splits the text at its commas and parses each piece as a colour, keeping the order given, since
// that is the order the ink runs through. For red,blue the first turn reads red from position 0
// with the comma at 3, the second starts at 4, finds no further comma and reads blue. It either
// returns two or more colours or throws, so a caller never sees a partial list.
std::vector<Color> gradientValue(std::string_view text) {
    std::vector<Color> colors;
    // Position of the first byte not yet read. It is never greater than the length of the text,
    // because it is either 0 or one past a comma that was found, and substr would throw
    // std::out_of_range for anything beyond the length.
    std::size_t start = 0;
    // The end test stands in the middle of the body, after the push, so that the last piece, which
    // has no comma behind it, is still parsed. It also means that the body runs at least once,
    // even for an empty text.
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the count is npos - start, a huge number that substr cuts down
        // to what is left, so the last piece needs no case of its own. Pieces are not trimmed: in
        // red, blue the second piece keeps its leading space. Two commas in a row or a comma at
        // the end give an empty piece, which goes to parseColor like any other.
        const std::string_view name = text.substr(start, comma - start);
        const std::optional<Color> color = parseColor(name);
        if (!color) {
            // The message quotes the whole value and not the piece that failed, and the colours
            // gathered so far are dropped with the exception.
            throw OptionError{"invalid --gradient '" + shownValue(text) +
                              "' (two or more colours, C1,C2[,...], each a CSS name, "
                              "#rrggbb or 0..255)"};
        }
        colors.push_back(*color);
        if (comma == std::string_view::npos) {
            break;
        }
        // Steps over the comma itself. When the comma is the last byte this makes start equal to
        // the length, which substr still accepts, and the next turn reads an empty piece and then
        // ends.
        start = comma + 1;
    }
    // Comes after the loop so that a bad name is reported as such first. A single good colour, as
    // in --gradient=red, passes the loop with one entry and is refused here with a message about
    // the number of colours.
    if (colors.size() < 2) {
        throw OptionError{"--gradient needs two or more colours, C1,C2[,...]"};
    }
    return colors;
}

// The glyph faces, in the order of FaceChoice; `kitvu render` and `kitvu font` both take them.
const std::vector<std::string_view> faceChoices = {"as-typed", "simplified", "traditional",
                                                   "hongkong", "japanese"};
// One wording for the face option of both commands that take it, as faceChoices is one list for
// both. A face added to the list has to be named here too, because nothing derives this text from
// the list.
constexpr std::string_view faceHelp =
    "as-typed (default), simplified, traditional, hongkong or japanese";
// Shared by the font option of kitvu render and kitvu font. The interactive program's own font
// option has a different text and does not use it.
constexpr std::string_view fontFileHelp =
    "the font file (default: found as the interactive program finds it)";

// The entries of each command in the order of its --help and of its man page list. Choices are
// listed in the order of the enumeration that their apply casts them to.
std::vector<OptionEntry> makeTable() {
    // Entries of one command must stand together, because optionsOf takes the first unbroken run
    // of a command and would miss an entry placed elsewhere. The runs are the interactive program,
    // then the entries that name no command and so take OptionEntry's default, then kitvu font.
    // Each entry sets the one lambda that fits its command: applyToProgram, apply or applyToFont.
    // The designated initializers must follow the order in which OptionEntry declares its fields,
    // or the file does not compile.
    return {
        {
            .command = Command::program,
            .name = "display",
            .argument = OptionArgument::required,
            .value = OptionValue::choice,
            .valueName = "window|terminal|none",
            .choices = {"window", "terminal", "none"},
            .valueHint = "window, terminal or none",
            .subject = "display",
            .help = "where to show the screen (default: a window when a graphical display is "
                    "reachable, else the terminal, else none)",
            .manual = "where to show the screen.\n"
                      "A display that is chosen but cannot start (no graphical display is "
                      "reachable,\nno terminal) is said on standard error with what to try "
                      "instead, before\nanything is drawn, and the exit status is 1.",
            .applyToProgram =
                [](Options& o, const Value& v) {
                    // A lookup array in the order of this entry's choices, so that the choice
                    // number need not equal the value of the enumerator. A choice added or moved
                    // above must be added or moved here as well.
                    static constexpr DisplayChoice displays[] = {
                        DisplayChoice::window, DisplayChoice::terminal, DisplayChoice::none};
                    // The number is the position in choices, not a count or a code:
                    // --display=terminal has choice 1 and picks the second element. There is no
                    // range check here; the index is good because the argument is required and the
                    // parser has already matched it against choices.
                    o.display = displays[v.choice];
                },
        },
        {
            .command = Command::program,
            .name = "terminal",
            .argument = OptionArgument::required,
            .value = OptionValue::choice,
            .valueName = "auto|kitty|sixel|cells",
            .choices = {"auto", "kitty", "sixel", "cells"},
            .valueHint = "auto, kitty, sixel or cells",
            .subject = "terminal mode",
            .help = "how the terminal shows the screen",
            .manual = "how the terminal shows the screen: by default it asks the terminal and "
                      "uses the\nkitty graphics protocol or sixel where the terminal answers for "
                      "them, else text\ncells, where the hanzi become quadrant blocks.",
            .applyToProgram =
                [](Options& o, const Value& v) {
                    // Same pattern as for --display: the elements stand in the order auto, kitty,
                    // sixel, cells of the choices above, whatever the order in TerminalMode. With
                    // --terminal=sixel the choice is 2 and the third element is taken.
                    static constexpr TerminalMode modes[] = {
                        TerminalMode::automatic, TerminalMode::kitty, TerminalMode::sixel,
                        TerminalMode::cells};
                    o.terminal = modes[v.choice];
                },
        },
        {
            .command = Command::program,
            .name = "keys",
            .argument = OptionArgument::required,
            .value = OptionValue::bytes,
            .valueName = "SCRIPT",
            .help = "take the keys from SCRIPT instead of the keyboard; plain characters, and "
                    "<Esc> <Enter> <Space> <Tab> <BS> <Del> <Ins> <Home> <End> <PgUp> <PgDn> "
                    "<Left> <Right> <Up> <Down> <F1>..<F12> <C-a>..<C-z> <xNN> <sNN> <lt>",
            .manual = "take the keys from\n.I SCRIPT\ninstead of the keyboard.\n"
                      "Plain characters stand for themselves; in angle brackets\n"
                      ".BR <Esc> ,\n.BR <Enter> ,\n.BR <Space> ,\n.BR <Tab> ,\n.BR <BS> ,\n"
                      ".BR <Del> ,\n.BR <Ins> ,\n.BR <Home> ,\n.BR <End> ,\n.BR <PgUp> ,\n"
                      ".BR <PgDn> ,\n.BR <Left> ,\n.BR <Right> ,\n.BR <Up> ,\n.BR <Down> ,\n"
                      ".BR <F1> \" .. \" <F12> ,\n.BR <C\\-a> \" .. \" <C\\-z> ,\n"
                      ".BI <x NN >\nfor the one\\-byte key of hexadecimal code\n.IR NN ,\n"
                      ".BI <s NN >\nfor the key of scan code\n.I NN\nwithout a character, and\n"
                      ".B <lt>\nfor\n.BR < .\n"
                      "When the script runs out, the program ends as when redirected input runs "
                      "out:\nwithout writing the text art.\n"
                      "Keys also come from redirected standard input, one byte per key.",
            .applyToProgram =
                [](Options& o, const Value& v) {
                    // The script is parsed while the command line is still being read, so a
                    // mistake in it becomes a usage error like any other, before the program
                    // starts to take keys.
                    KeyScript script = parseKeyScript(v.text);
                    // parseKeyScript reports failure through its error text and does so without
                    // throwing an OptionError of its own, so the text has to be tested and turned
                    // into the exception that the parser of the command line expects.
                    if (!script.error.empty()) {
                        throw OptionError{"bad key script: " + script.error};
                    }
                    // Reached with a good script only, so a bad one leaves o.keys as it was. The
                    // assignment replaces the whole list: with two --keys options the later script
                    // is used alone and the two are not joined.
                    o.keys = std::move(script.keys);
                },
        },
        {
            .command = Command::program,
            .name = "screenshot",
            .argument = OptionArgument::required,
            .value = OptionValue::file,
            .valueName = "FILE.png",
            .fileSuffix = "png",
            .help = "write the screen as a PNG when the program ends",
            .manual = "when the program ends, write the 640\\(mu480 screen as a PNG.",
            .applyToProgram = [](Options& o,
                                 const Value& v) { o.screenshot = std::string(v.text); },
        },
        {
            .command = Command::program,
            .name = "font",
            .argument = OptionArgument::required,
            .value = OptionValue::file,
            .valueName = "FILE",
            .fileSuffix = "fnt",
            .help = "read the glyphs from FILE (never written)",
            .manual = "read the glyphs from\n.I FILE\ninstead of looking for the font; it is "
                      "only read.",
            .applyToProgram = [](Options& o, const Value& v) { o.font = std::string(v.text); },
        },
        {
            .command = Command::program,
            .name = "help",
            .shortName = 'h',
            .help = "show this help and exit",
            .manual = "show the options and exit.",
            .applyToProgram = [](Options& o, const Value&) { o.help = true; },
        },
        {
            .command = Command::program,
            .name = "version",
            .shortName = 'V',
            .help = "show the version and exit",
            .manual = "show the version and exit.",
            .applyToProgram = [](Options& o, const Value&) { o.version = true; },
        },
        {
            .name = "style",
            .argument = OptionArgument::required,
            .value = OptionValue::choice,
            .valueName = "STYLE",
            .choices = {"pixels", "wide", "half", "quadrant", "braille"},
            .help = "pixels (default), wide, half, quadrant or braille",
            .manual = "one character per pixel, two per pixel, half blocks, quadrant blocks or "
                      "braille\npatterns.",
            .page = PageControl::select,
            .apply = [](Request& r,
                        const Value& v) { r.options.style = static_cast<RenderStyle>(v.choice); },
        },
        {
            .name = "face",
            .argument = OptionArgument::required,
            .value = OptionValue::choice,
            .valueName = "FACE",
            .choices = faceChoices,
            .help = faceHelp,
            .manual = "each character as typed; or whole phrases converted as OpenCC converts\n"
                      "them (through tables made from its data with the build,\n"
                      ".IR kitvu.faces ,\n"
                      "beside the glyph data) to simplified forms, to traditional forms as Taiwan\n"
                      "writes them, or as Hong Kong writes them; or kanji drawn in their Japanese\n"
                      "forms.",
            .page = PageControl::select,
            .apply = [](Request& r,
                        const Value& v) { r.options.face = static_cast<FaceChoice>(v.choice); },
        },
        {
            .name = "fullwidth",
            .help =
                "draw ASCII as its full-width forms (\xEF\xBC\x84 for $) instead of narrow glyphs",
            .manual = "draw printable ASCII as its full-width forms, U+FF01 to U+FF5E, 16 pixels "
                      "wide,\ninstead of the narrow 8-pixel glyphs.",
            .page = PageControl::checkbox,
            .apply = [](Request& r, const Value&) { r.options.fullWidth = true; },
        },
        {
            .name = "ink",
            .argument = OptionArgument::required,
            .value = OptionValue::text,
            .valueName = "S",
            .help = "the string of an inked pixel (pixels: \"+\", wide: \"\xE2\x96\x88\")",
            .manual = "the string of an inked pixel (default\n.B +\nfor\n.BR pixels ,\n"
                      ".B \\[u2588]\nfor\n.BR wide ).",
            .page = PageControl::text,
            .apply = [](Request& r, const Value& v) { r.options.ink = std::string(v.text); },
        },
        {
            .name = "blank",
            .argument = OptionArgument::required,
            .value = OptionValue::text,
            .valueName = "S",
            .help = "the string of a blank pixel or cell (\" \"; braille: U+2800)",
            .manual = "the string of a blank pixel or cell (default a space; for\n.BR braille ,\n"
                      "the blank pattern U+2800).",
            .page = PageControl::text,
            .apply = [](Request& r, const Value& v) { r.options.blank = std::string(v.text); },
        },
        {
            .name = "invert",
            .help = "swap ink and blank",
            .manual = "swap ink and blank.",
            .page = PageControl::checkbox,
            .apply = [](Request& r, const Value&) { r.options.invert = true; },
        },
        {
            .name = "width",
            .argument = OptionArgument::required,
            .value = OptionValue::number,
            .valueName = "N",
            .minimum = 0,
            .maximum = 1000000,
            .valueHint = "a number of columns, 0 for no wrapping",
            .help = "wrap at N columns (default: the terminal's width, else 80; 0: never)",
            .manual = "wrap at character boundaries within\n.I N\ncolumns (default: the "
                      "terminal's width when standard output is a terminal,\nelse 80; 0: never).",
            .page = PageControl::number,
            .pageDefault = "80",
            .apply =
                [](Request& r, const Value& v) {
                    // The cast cannot lose anything, since the parser has held the number to the
                    // entry's minimum and maximum, 0 to 1000000, before this runs. The other
                    // number options rely on their own bounds in the same way, so raising a
                    // maximum beyond the range of int would break the cast.
                    r.options.width = static_cast<int>(v.number);
                    // The flag is needed because no value of width can mean "not given": 0 is a
                    // real request for no wrapping, and 80 may be typed as well as be the default.
                    // It tells --width=80 apart from a line without the option, where the
                    // terminal's width is to be used.
                    r.widthGiven = true;
                },
        },
        {
            .name = "align",
            .argument = OptionArgument::required,
            .value = OptionValue::choice,
            .valueName = "ALIGN",
            .choices = {"left", "center", "right"},
            .help = "left (default), center or right, within the width",
            .manual = "align each block within the width.",
            .page = PageControl::select,
            .apply = [](Request& r,
                        const Value& v) { r.options.align = static_cast<RenderAlign>(v.choice); },
        },
        {
            .name = "trim",
            .help = "drop blank rows above and below each line of art, and trailing blanks",
            .manual = "drop all\\-blank pixel rows above and below each block, and trailing "
                      "blanks.",
            .page = PageControl::checkbox,
            .apply = [](Request& r, const Value&) { r.options.trim = true; },
        },
        {
            .name = "crlf",
            .help = "end lines with CR LF",
            .manual = "end lines with CR LF.",
            .page = PageControl::checkbox,
            .apply = [](Request& r, const Value&) { r.options.crlf = true; },
        },
        {
            .name = "format",
            .argument = OptionArgument::required,
            .value = OptionValue::choice,
            .valueName = "FORMAT",
            .choices = {"text", "html", "svg", "png", "irc", "html-fragment"},
            .help = "text (default), html (a whole page), html-fragment (its <pre> alone), "
                    "svg, png or irc (IRC colour codes)",
            .manual = "plain text (coloured for a terminal, see\n.BR \\-\\-color ),\n"
                      "a whole HTML page in UTF\\-8 with the art in a\n.B <pre>\n"
                      "element and its colours as CSS,\n.B html\\-fragment\nfor that "
                      "element alone, an SVG picture, a PNG picture (black ink on\nwhite "
                      "one bit a pixel, a palette or RGB for colours, enlarged by\n"
                      ".BR \\-\\-scale ),\n"
                      "or text with IRC's colour codes for chat.",
            .apply = [](Request& r,
                        const Value& v) { r.options.format = static_cast<RenderFormat>(v.choice); },
        },
        {
            .name = "color",
            .argument = OptionArgument::required,
            .value = OptionValue::choice,
            .valueName = "WHEN",
            .choices = {"auto", "always", "never"},
            .help = "colour terminal output: auto (default: only to a terminal, not with "
                    "NO_COLOR or TERM=dumb), always or never",
            .manual = "whether text output carries the terminal's colour escapes:\n.B auto\n"
                      "(the default) only when standard output is a terminal, "
                      "$NO_COLOR is unset or\nempty and $TERM is not\n.BR dumb ;\n"
                      ".B always\nor\n.BR never .\n"
                      "24\\-bit colour is written when $COLORTERM is\n.B truecolor\nor\n"
                      ".BR 24bit ,\nthe 256\\-colour palette when $TERM names a 256color "
                      "terminal, else the\n16 colours; every line ends in the terminal's "
                      "own colours.",
            .apply =
                [](Request& r, const Value& v) {
                    // Listed in the order auto, always, never of the choices above. The array ties
                    // each word to its enumerator by position, so ColorWhen may be reordered
                    // without touching this entry, but the choices may not.
                    static constexpr ColorWhen whens[] = {ColorWhen::automatic, ColorWhen::always,
                                                          ColorWhen::never};
                    r.colorWhen = whens[v.choice];
                },
        },
        {
            .name = "fg",
            .argument = OptionArgument::required,
            .value = OptionValue::text,
            .valueName = "COLOR",
            .help = "the ink's colour: a CSS name, #rrggbb or 0..255",
            .manual = "the colour of the ink: a CSS colour name\n.RB ( crimson ),\n"
                      "\\fB#\\fIrrggbb\\fR or a number of the 256\\-colour palette.",
            .page = PageControl::text,
            .apply = [](Request& r,
                        const Value& v) { r.options.effects.color.ink = colorValue("fg", v.text); },
        },
        {
            .name = "bg",
            .argument = OptionArgument::required,
            .value = OptionValue::text,
            .valueName = "COLOR",
            .help = "the background's colour, as for --fg",
            .manual = "the colour behind the art, named as for\n.BR \\-\\-fg .\n"
                      "The colours of\n.BR \\-\\-gradient ,\n.B \\-\\-rainbow\nand\n"
                      ".B \\-\\-metal\nare chosen so that every ink pixel stands out from "
                      "what it lands on by a\ncontrast of 3:1 at least: this colour; else "
                      "white for PNG, SVG and a whole HTML\npage; the terminal's own background "
                      "where it says it (asked only where\nstandard output is the terminal); "
                      "else colours that show on black and on white\nalike.",
            .page = PageControl::text,
            .apply =
                [](Request& r, const Value& v) {
                    // The name bg goes into the error message. colorValue throws before the
                    // assignment takes place, so a bad colour leaves the background unset or at
                    // the value an earlier --bg gave it. An engaged background is what tells that
                    // the user chose one.
                    r.options.effects.color.background = colorValue("bg", v.text);
                },
        },
        {
            .name = "gradient",
            .argument = OptionArgument::required,
            .value = OptionValue::text,
            .valueName = "C1,C2[,...]",
            .help = "the ink runs through these colours across each line of art",
            .manual = "the ink runs through these colours (named as for\n.BR \\-\\-fg )\n"
                      "across each line of art, in the direction of\n"
                      ".BR \\-\\-gradient\\-direction ;\n"
                      "a colour too close to the background is made darker or lighter (see\n"
                      ".BR \\-\\-bg ).",
            .page = PageControl::text,
            .apply =
                [](Request& r, const Value& v) {
                    // Replaces any gradient given before and does not add to it: after
                    // --gradient=red,blue --gradient=green,white the list holds green and white.
                    // Commas separate colours within one option, so that repeating the option can
                    // keep the usual rule that the later one wins.
                    r.options.effects.color.gradient = gradientValue(v.text);
                },
        },
        {
            .name = "gradient-direction",
            .argument = OptionArgument::required,
            .value = OptionValue::choice,
            .valueName = "DIRECTION",
            .choices = {"horizontal", "vertical", "diagonal"},
            .help = "horizontal (default), vertical or diagonal",
            .manual = "the way a gradient runs: from left to right, from top to bottom, or "
                      "from the top\nleft corner to the bottom right.",
            .page = PageControl::select,
            .apply =
                [](Request& r, const Value& v) {
                    // A direct cast, unlike the lookup arrays of --display and --color: choice 1,
                    // vertical, becomes the enumerator whose value is 1. The order of
                    // GradientDirection and of the choices above must therefore change together;
                    // the compiler does not notice when they differ.
                    r.options.effects.color.direction = static_cast<GradientDirection>(v.choice);
                },
        },
        {
            .name = "rainbow",
            .help = "the ink in the colours of the rainbow, along the diagonal",
            .manual = "the ink in the colours of the rainbow, going round every three "
                      "characters\nalong the diagonal, at any\n.BR \\-\\-size .",
            .page = PageControl::checkbox,
            .apply = [](Request& r, const Value&) { r.options.effects.color.rainbow = true; },
        },
        {
            .name = "metal",
            .help = "the ink as polished metal, light above and below a dark middle",
            .manual = "the ink as polished metal: light at the top and bottom of each line of "
                      "art, dark\nin its middle.",
            .page = PageControl::checkbox,
            .apply = [](Request& r, const Value&) { r.options.effects.color.metal = true; },
        },
        {
            .name = "border",
            .argument = OptionArgument::optional,
            .value = OptionValue::choice,
            .valueName = "STYLE",
            .choices = {"single", "double", "rounded", "heavy", "ascii"},
            .help = "frame each line of art: single (default), double, rounded, heavy or ascii",
            .manual = "draw a frame around each line of art in box\\-drawing lines (or\n"
                      ".BR + ,\n.B \\-\nand\n.BR | ).\n"
                      "The frames and paddings are laid around the art in the order given, the "
                      "first\ninnermost.",
            .page = PageControl::select,
            .apply =
                [](Request& r, const Value& v) {
                    // A fresh layer each time, with the remaining members at the defaults of
                    // FrameLayer. Borders and paddings use the same type and go to the same list,
                    // which is what keeps their order relative to each other.
                    FrameLayer layer;
                    layer.border = true;
                    // The argument is optional, and a plain --border arrives with a negative
                    // choice, which must not reach the cast. It means single here. With
                    // --border=double the choice is 1 and is cast to the second style. As with
                    // getopt_long, an optional value has to be joined with an equals sign; in
                    // --border double the second word is an operand.
                    layer.style =
                        v.choice < 0 ? BorderStyle::single : static_cast<BorderStyle>(v.choice);
                    // Appended, not assigned, so a repeated option adds a frame and does not
                    // replace one. --border --padding=1 --border=heavy leaves three layers: a
                    // single border next to the art, one blank cell around that, and a heavy
                    // border outermost.
                    r.options.effects.frames.push_back(layer);
                },
        },
        {
            .name = "padding",
            .argument = OptionArgument::required,
            .value = OptionValue::number,
            .valueName = "N",
            .minimum = 0,
            .maximum = 100,
            .help = "N blank cells around each line of art (inside a border given after it)",
            .manual = "lay\n.I N\nblank cells (SVG: pixels) around each line of art.",
            .page = PageControl::number,
            .apply =
                [](Request& r, const Value& v) {
                    // A layer that carries a padding only; border is not touched and keeps its
                    // default. --padding=0 still adds a layer, one of no width.
                    FrameLayer layer;
                    layer.padding = static_cast<int>(v.number);
                    // Goes to the end of the list that --border also fills, so the place on the
                    // command line decides what lies inside what: --padding=2 --border puts the
                    // blank cells between art and frame, and --border --padding=2 puts them
                    // outside the frame.
                    r.options.effects.frames.push_back(layer);
                },
        },
        {
            .name = "flip",
            .help = "turn each line of art upside down (top to bottom)",
            .manual = "mirror each line of art top to bottom.",
            .page = PageControl::checkbox,
            .apply = [](Request& r,
                        const Value&) { r.options.effects.transforms.push_back(Transform::flip); },
        },
        {
            .name = "flop",
            .help = "mirror each line of art left to right",
            .manual = "mirror each line of art left to right.",
            .page = PageControl::checkbox,
            .apply = [](Request& r,
                        const Value&) { r.options.effects.transforms.push_back(Transform::flop); },
        },
        {
            .name = "rotate",
            .argument = OptionArgument::required,
            .value = OptionValue::choice,
            .valueName = "DEGREES",
            .choices = {"90", "180", "270"},
            .help = "turn each line of art clockwise by 90, 180 or 270 degrees",
            .manual = "turn each line of art clockwise.\n"
                      "Flips, flops and turns apply in the order given.",
            .page = PageControl::select,
            .pageOffersNone = true,
            .apply =
                [](Request& r, const Value& v) {
                    // The choices are the words 90, 180 and 270, and v.choice is the position of
                    // the word, not the angle: --rotate=270 has choice 2 and takes the third
                    // element. An angle such as 45 does not get this far, as it is not among the
                    // choices.
                    static constexpr Transform turns[] = {Transform::rotate90, Transform::rotate180,
                                                          Transform::rotate270};
                    // Shares one list with --flip and --flop, since these operations do not
                    // commute: --flip --rotate=90 and --rotate=90 --flip give different pictures.
                    // Repeated turns add up as well, so --rotate=90 given twice leaves two quarter
                    // turns in the list.
                    r.options.effects.transforms.push_back(turns[v.choice]);
                },
        },
        {
            .name = "vertical",
            .help = "each line a column, top to bottom, columns from right to left",
            .manual = "set each line as a column, top to bottom, the columns from right to left "
                      "as\nChinese is written, with punctuation and brackets in their vertical "
                      "forms\n(U+FE10..FE19, U+FE30..FE4F) where a font holds them.\n"
                      "A column longer than the page's height goes on in the next column; a "
                      "page ends\nwhere the next column would pass its width.",
            .page = PageControl::checkbox,
            .apply = [](Request& r, const Value&) { r.options.effects.vertical = true; },
        },
        {
            .name = "height",
            .argument = OptionArgument::required,
            .value = OptionValue::number,
            .valueName = "N",
            .minimum = 0,
            .maximum = 1000000,
            .valueHint = "a number of rows, 0 for no bound",
            .help = "vertical: columns of at most N rows (default: the terminal's height; 0: "
                    "no bound)",
            .manual = "with\n.BR \\-\\-vertical ,\nthe page's height in rows (SVG: "
                      "pixels); the default is the terminal's height\nwhen standard output is a "
                      "terminal, else no bound (0).",
            .page = PageControl::number,
            .apply =
                [](Request& r, const Value& v) {
                    // Stored among the effects, unlike the width, which lies directly in options.
                    // The bounds of the entry, 0 to 1000000, keep the cast exact.
                    r.options.effects.height = static_cast<int>(v.number);
                    // Has the same purpose as widthGiven: 0 is a request for columns without
                    // bound, so the number alone cannot say whether the terminal's height should
                    // be used in its place.
                    r.heightGiven = true;
                },
        },
        {
            .name = "spacing",
            .argument = OptionArgument::required,
            .value = OptionValue::number,
            .valueName = "N",
            .minimum = -16,
            .maximum = 100,
            .help = "N pixels between characters (negative: they overlap)",
            .manual = "put\n.I N\npixels between characters; a negative\n.I N\n"
                      "overlaps them, ink over ink, as figlet's kerning does.",
            .page = PageControl::number,
            .apply = [](Request& r,
                        const Value& v) { r.options.effects.spacing = static_cast<int>(v.number); },
        },
        {
            .name = "line-gap",
            .argument = OptionArgument::required,
            .value = OptionValue::number,
            .valueName = "N",
            .minimum = 0,
            .maximum = 1000,
            .help = "N blank pixel rows between lines of art (vertical: between columns)",
            .manual = "put\n.I N\nblank pixel rows between lines of art (with\n"
                      ".BR \\-\\-vertical ,\npixels between columns).",
            .page = PageControl::number,
            .apply = [](Request& r,
                        const Value& v) { r.options.effects.lineGap = static_cast<int>(v.number); },
        },
        {
            .name = "scale",
            .argument = OptionArgument::required,
            .value = OptionValue::number,
            .valueName = "N",
            .minimum = 1,
            .maximum = 64,
            .valueHint = "a whole factor from 1 to 64",
            .help = "png: draw each pixel as N x N (default 1); svg: N units a pixel "
                    "(default 8)",
            .manual = "draw each pixel of a\n.B png\npicture as\n.IR N \\(mu N\npixels "
                      "(default 1); give an\n.B svg\npicture\n.I N\nunits a pixel (default 8).",
            .page = PageControl::number,
            .apply =
                [](Request& r, const Value& v) {
                    // The factor is at least 1 here, because the entry's minimum excludes 0 and
                    // negative numbers. It is held in two places, in the request and among the
                    // effects.
                    r.scale = static_cast<int>(v.number);
                    // Copied from r.scale so that both hold the same number. Code that changes one
                    // of them later has to change the other, or the parts that read them would
                    // work with different factors.
                    r.options.effects.scale = r.scale;
                },
        },
        {
            .name = "size",
            .argument = OptionArgument::required,
            .value = OptionValue::number,
            .valueName = "PX",
            .minimum = 8,
            .maximum = 128,
            .valueHint = "a number of pixels from 8 to 128",
            .help = "glyphs PX pixels high, 8 to 128 (default 16, the font's own)",
            .manual = "draw glyphs\n.I PX\npixels high, 8 to 128 (default 16: kitvu.fnt, then "
                      "Unifont). Other\nsizes come from the installed typefaces through "
                      "fontconfig and FreeType: a\nbitmap strike of the size where one is "
                      "installed (WenQuanYi Bitmap Song at 12,\n13, 15), else a Song outline "
                      "(Noto Serif CJK, else AR PL UMing); with none,\nUnifont scaled.",
            .page = PageControl::number,
            .apply =
                [](Request& r, const Value& v) {
                    // A number of pixels from 8 to 128 by the entry's bounds, which are repeated
                    // in the hint, the help and the manual text; a change of the bounds has to be
                    // made in all of these.
                    r.size = static_cast<int>(v.number);
                    // The colour settings carry their own copy of the glyph height and are given
                    // it here, where the option is applied. It must stay equal to r.size, so both
                    // are written together whenever --size is given, and the last --size wins for
                    // both.
                    r.options.effects.color.characterSize = r.size;
                },
        },
        {
            .name = "typeface",
            .argument = OptionArgument::required,
            .value = OptionValue::text,
            .valueName = "NAME",
            .valueHint = "a family name, or song, serif, hei, sans or kai",
            .help = "an installed family (fontconfig's name), or song, hei or kai",
            .manual = "draw with the installed family\n.I NAME\n(as\n.B \\-\\-list\\-typefaces\n"
                      "names it), or the best installed of a kind:\n.BR song \" or \"\n"
                      ".BR serif ,\n.BR hei \" or \"\n.BR sans ,\n.BR kai .\n"
                      "A family that is not installed is an error.",
            .apply =
                [](Request& r, const Value& v) {
                    // The entry asks for a value, but --typeface= supplies one that is empty, and
                    // a text entry has no minimum length to refuse it by. The test is made here
                    // for that reason. For --ink and --blank an empty string is stored as it is.
                    if (v.text.empty()) {
                        throw OptionError{"--typeface needs a name"};
                    }
                    // Copied into a std::string, so the request does not depend on how long the
                    // text behind the view lives. Whether such a family is installed is not looked
                    // up at this point; the name is merely recorded, be it a family or a kind such
                    // as song.
                    r.typeface = std::string(v.text);
                },
        },
        {
            .name = "font-file",
            .argument = OptionArgument::required,
            .value = OptionValue::file,
            .valueName = "FILE",
            .valueHint = "a file name",
            .help = "draw with a TrueType, OpenType, TTC, BDF or PCF font file",
            .manual = "draw with the font in\n.I FILE\n(TrueType, OpenType, BDF or PCF; of a "
                      "collection, the first face, or the\none of the family that\n"
                      ".B \\-\\-typeface\nnames); what it lacks comes from fontconfig's fallback.",
            .apply = [](Request& r, const Value& v) { r.typefaceFile = std::string(v.text); },
        },
        {
            .name = "list-typefaces",
            .help = "list the installed typefaces that hold CJK, and exit",
            .manual = "list the installed families that hold Chinese, Japanese or Korean, one "
                      "a line,\nwith a tab and their kinds (outline, the sizes of their "
                      "bitmaps), and exit.",
            .apply = [](Request& r, const Value&) { r.listTypefaces = true; },
        },
        {
            .name = "verbose",
            .help = "say on standard error which source drew each character",
            .manual = "say on standard error which source (typeface, fallback, kitvu.fnt, "
                      "Unifont) drew\neach character.",
            .apply = [](Request& r, const Value&) { r.verbose = true; },
        },
        {
            .name = "font",
            .argument = OptionArgument::required,
            .value = OptionValue::file,
            .valueName = "FILE",
            .fileSuffix = "fnt",
            .valueHint = "a file name",
            .help = fontFileHelp,
            .manual = "as for the interactive program.",
            .apply = [](Request& r, const Value& v) { r.fontFile = std::string(v.text); },
        },
        {
            .name = "strict",
            .help = "exit with status 1 when a character is not in the font",
            .manual = "exit with status 1 when a character had no glyph.",
            .apply = [](Request& r, const Value&) { r.strict = true; },
        },
        {
            .name = "help",
            .shortName = 'h',
            .help = "show this help and exit",
            .manual = "show the options and exit.",
            .apply = [](Request& r, const Value&) { r.help = true; },
        },
        {
            .command = Command::font,
            .name = "export",
            .argument = OptionArgument::required,
            .value = OptionValue::choice,
            .valueName = "FORMAT",
            .choices = {"flf", "bdf"},
            .help = "flf (a FIGlet font: figlet -C utf8, toilet) or bdf (X11 BDF, 16 high)",
            .manual = "a FIGlet 2 font for\n.BR figlet (6)\nand\n.BR toilet (1),\n"
                      "or an X11 BDF font 16 pixels high, each character with the glyph that\n"
                      ".B kitvu render\ndraws for it.",
            .applyToFont =
                [](FontRequest& r, const Value& v) {
                    // Choice 0 is flf and every other number is taken for bdf. With two choices
                    // that is exact, but a third format added to the list above would silently be
                    // exported as BDF until this line tells them apart.
                    r.format = v.choice == 0 ? FontExport::flf : FontExport::bdf;
                },
        },
        {
            .command = Command::font,
            .name = "chars",
            .argument = OptionArgument::required,
            .value = OptionValue::bytes,
            .valueName = "WHICH",
            .choices = {"font", "all"},
            .help = "font (default: kitvu.fnt's characters and ASCII), all (every glyph kitvu "
                    "render draws, GNU Unifont's too) or a TEXT of the characters",
            .manual = "which characters:\n.B font\n(the default): those of\n.I kitvu.fnt\n"
                      "and ASCII;\n.BR all :\nevery glyph\n.B kitvu render\ncan draw (GNU "
                      "Unifont's planes 0 to 2 too); any other\n.IR TEXT :\nthe characters of\n"
                      ".IR TEXT .",
            .applyToFont =
                [](FontRequest& r, const Value& v) {
                    // Compares the text and does not use v.choice, because this option takes free
                    // text as well: the two words listed as choices are special and anything else
                    // is a set of characters. The match is exact and case counts, so All is a text
                    // of three letters, while --chars=all never means the letters a and l.
                    if (v.text == "font") {
                        r.characters = ExportCharacters::font;
                    } else if (v.text == "all") {
                        r.characters = ExportCharacters::all;
                    } else if (v.text.empty()) {
                        // Has to be tested before the last branch, which would otherwise accept
                        // --chars= as a text with no characters in it and ask for a font of
                        // nothing.
                        throw OptionError{"--chars needs font, all or a text"};
                    } else {
                        // The mode and the text are set together, and this is the one branch that
                        // writes charactersText. After --chars=AB --chars=all the string still
                        // holds AB although the mode is all, so the string has a meaning only
                        // while characters is ExportCharacters::text.
                        r.characters = ExportCharacters::text;
                        r.charactersText = std::string(v.text);
                    }
                },
        },
        {
            .command = Command::font,
            .name = "face",
            .argument = OptionArgument::required,
            .value = OptionValue::choice,
            .valueName = "FACE",
            .choices = faceChoices,
            .help = faceHelp,
            .manual = "as for\n.BR \"kitvu render\" .",
            .applyToFont = [](FontRequest& r,
                              const Value& v) { r.face = static_cast<FaceChoice>(v.choice); },
        },
        {
            .command = Command::font,
            .name = "font",
            .argument = OptionArgument::required,
            .value = OptionValue::file,
            .valueName = "FILE",
            .fileSuffix = "fnt",
            .help = fontFileHelp,
            .manual = "as for the interactive program.",
            .applyToFont = [](FontRequest& r, const Value& v) { r.fontFile = std::string(v.text); },
        },
        {
            .command = Command::font,
            .name = "help",
            .shortName = 'h',
            .help = "show this help and exit",
            .manual = "show the options and exit.",
            .applyToFont = [](FontRequest& r, const Value&) { r.help = true; },
        },
    };
}

}  // namespace

// Gives the whole table, all commands in one vector. The reference stays good until the program
// ends, and optionsOf and findOption depend on that, as their results point into the same vector.
const std::vector<OptionEntry>& optionTable() {
    // A function-local static is built on the first call, and the language makes that safe when
    // several threads call at once. makeTable reads faceChoices, a vector that is itself set up at
    // program start, so the first call belongs after start-up, from main on, and not in the
    // initializer of a global in another source file.
    static const std::vector<OptionEntry> table = makeTable();
    return table;
}

// Finds the run of entries that belong to the command and returns it as a view, without copying.
// The order of the table is kept, which is the order of the help. The result may be kept as long
// as wished, since the table is never changed or destroyed before the program ends.
std::span<const OptionEntry> optionsOf(Command command) {
    const std::vector<OptionEntry>& table = optionTable();
    // The first entry of the command. If it has none, this is table.end(), and the next search
    // then starts and stops there.
    const auto begin = std::find_if(table.begin(), table.end(), [&](const OptionEntry& entry) {
        return entry.command == command;
    });
    // Searches from begin for the first entry of another command, so the run ends there even if
    // more entries of the wanted command came later. For the last command in the table no such
    // entry exists and the result is table.end().
    const auto end = std::find_if(
        begin, table.end(), [&](const OptionEntry& entry) { return entry.command != command; });
    // The address is computed from data() and the distance, not by dereferencing begin, because
    // begin may be table.end(), which must not be dereferenced. In that case the length is 0 and
    // the span is empty. Otherwise the length is the distance between the two iterators, which is
    // never negative as the second search starts at begin.
    return {table.data() + (begin - table.begin()), static_cast<std::size_t>(end - begin)};
}

// Looks for the full long name, without dashes, among the entries of one command. The command
// matters because names recur: font and help exist for all three, and face for render and font,
// each time with a different lambda. Shortened names and short names such as h are not matched
// here. Within a command the names are unique and must stay so, as the first match is returned.
const OptionEntry* findOption(Command command, std::string_view name) {
    for (const OptionEntry& entry : optionsOf(command)) {
        if (entry.name == name) {
            // The loop variable is a reference to the element in the table, so this address
            // outlives both the loop and the temporary span that the loop runs over. Taking entry
            // by value would make it the address of a local copy.
            return &entry;
        }
    }
    // An unknown name is an ordinary result and not an error here, so a caller has to test for
    // null before using the entry.
    return nullptr;
}

}  // namespace kitvu
