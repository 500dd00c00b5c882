/*
 * Describes the options of `kitvu render` as data: an entry joins an option's name, the kind and
 * limits of its value and its texts with an apply function that writes the given value into a
 * RenderRequest. The table is built on first use and then shared, unchanged, by
 * renderOptionTable() and findRenderOption(), so entries can be held by pointer. An apply function
 * touches nothing but the request it is handed, and a repeated option simply overwrites what the
 * earlier one stored. A value that an apply function refuses leaves it as a thrown
 * RenderUsageError.
 */
#include "app/render_option_table.h"

// Each entry names only the fields it needs; GCC 12 warns of the rest although designated
// initializers give them their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kitvu {

namespace {

using Request = RenderRequest;
using Value = GivenValue;

// The entries in the order of --help and of the man page. Choices are listed in the order of
// the enumeration that apply() casts them to.
std::vector<RenderOptionEntry> makeTable() {
    // The fields of an entry must stay in the order RenderOptionEntry declares them, as designated
    // initializers require. A choice reaches its enumeration by a plain cast, with no check here:
    // "half" is the third string of style, so it must stand for the third enumerator of
    // RenderStyle, and a string put in before it would shift the ones after. Limits are written
    // twice, as numbers and in the texts (64 in .maximum, "from 1 to 64" in .valueHint), and have
    // to be changed together. The .manual texts are roff source, where a request such as .I works
    // only at the start of a line, hence the \n before it.
    return {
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
            .choices = {"as-typed", "simplified", "traditional"},
            .help = "as-typed (default), simplified or traditional",
            .manual = "the glyph of each character as typed, or converted to one face where the "
                      "font\nholds the other form.",
            .page = PageControl::select,
            .apply = [](Request& r,
                        const Value& v) { r.options.face = static_cast<FaceChoice>(v.choice); },
        },
        {
            .name = "ink",
            .argument = OptionArgument::required,
            .value = OptionValue::text,
            .valueName = "S",
            .help = "the string of an inked pixel (pixels: \"+\", wide: \"\xE2\x96\x88\")",
            .manual = "the string of an inked pixel (default\n.B +\nfor\n.BR pixels ,\n"
                      ".B \\[u2588]\nfor\n.BR wide ).",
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
            .apply =
                [](Request& r, const Value& v) {
                    // The cast to int relies on the limits of the entry: 1000000 fits, while a
                    // maximum above 2147483647 would no longer survive it where int has 32 bits.
                    // The entries for scale and size cast in the same way and rest on their own
                    // limits.
                    r.options.width = static_cast<int>(v.number);
                    // The number alone cannot tell whether the option was given, since 0 is a real
                    // value that turns wrapping off. After --width=0 the request holds width 0 and
                    // widthGiven true, which keeps it apart from a request without the option,
                    // whose width depends on the terminal.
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
            .apply = [](Request& r, const Value&) { r.options.crlf = true; },
        },
        {
            .name = "format",
            .argument = OptionArgument::required,
            .value = OptionValue::choice,
            .valueName = "FORMAT",
            .choices = {"text", "html", "svg", "png"},
            .help = "text (default), html, svg or png",
            .manual = "plain text, one escaped\n.B <pre>\nelement, an SVG picture, or a PNG "
                      "picture, black ink on white\n(one bit a pixel, enlarged by\n.BR --scale ).",
            .apply = [](Request& r,
                        const Value& v) { r.options.format = static_cast<RenderFormat>(v.choice); },
        },
        {
            .name = "scale",
            .argument = OptionArgument::required,
            .value = OptionValue::number,
            .valueName = "N",
            .minimum = 1,
            .maximum = 64,
            .valueHint = "a whole factor from 1 to 64",
            .help = "draw each pixel of a PNG picture as N x N (default 1)",
            .manual = "draw each pixel of a\n.B png\npicture as\n.IR N \\(mu N\npixels "
                      "(default 1).",
            .apply = [](Request& r, const Value& v) { r.scale = static_cast<int>(v.number); },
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
            .apply = [](Request& r, const Value& v) { r.size = static_cast<int>(v.number); },
        },
        {
            .name = "typeface",
            .argument = OptionArgument::required,
            .value = OptionValue::text,
            .valueName = "NAME",
            .valueHint = "a family name, or song, serif, hei, sans or kai",
            .help = "an installed family (fontconfig's name), or song, hei or kai",
            .manual = "draw with the installed family\n.I NAME\n(as\n.B --list-typefaces\n"
                      "names it), or the best installed of a kind:\n.BR song \" or \"\n"
                      ".BR serif ,\n.BR hei \" or \"\n.BR sans ,\n.BR kai .\n"
                      "A family that is not installed is an error.",
            .apply =
                [](Request& r, const Value& v) {
                    // A required argument can still be empty, as in --typeface= with nothing after
                    // the sign. For ink and blank an empty string is stored like any other, but
                    // here it names no family and no kind, so it is refused.
                    if (v.text.empty()) {
                        // Thrown before the request is touched: with --typeface=kai --typeface=
                        // the request still holds "kai" when the second one fails. Code that calls
                        // apply must be ready to catch this type.
                        throw RenderUsageError{"--typeface needs a name"};
                    }
                    // The request gets a string of its own and does not depend on how long the
                    // argument's text lives. Kind words such as song and family names are stored
                    // alike, as typed; nothing here tells them apart.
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
            .manual = "draw with the font in\n.I FILE\n(TrueType, OpenType, a collection's "
                      "first face, BDF or PCF);\nwhat it lacks comes from fontconfig's "
                      "fallback.",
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
            .help = "the font file (default: found as the interactive program finds it)",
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
    };
}

}  // namespace

// The reference stays good until the program's static objects are destroyed, and the table is
// const, so callers may keep references and pointers to its entries. Its order is the order in
// which a caller that walks it sees the options.
const std::vector<RenderOptionEntry>& renderOptionTable() {
    // Built by the first call, not at program start, so it can be used from the initializers of
    // other static objects too. The language makes this first construction happen once even when
    // several threads arrive together, and lets a later call try again if it throws.
    static const std::vector<RenderOptionEntry> table = makeTable();
    return table;
}

// Matches the whole name, in the case it is stored in and without dashes: "width" finds its entry,
// while "--width", "Width" and the shortened "wid" give null. Short names are not looked at, so
// "h" finds nothing although help has 'h'.
const RenderOptionEntry* findRenderOption(std::string_view name) {
    // The loop variable has to be a reference: the address returned below must be that of the
    // entry in the shared table, not of a copy that ends with the loop pass. If two entries had
    // the same name, the first would be found and the second never.
    for (const RenderOptionEntry& entry : renderOptionTable()) {
        if (entry.name == name) {
            return &entry;
        }
    }
    // An unknown name is an ordinary outcome, not an error, so the caller has to test for null
    // before using the entry.
    return nullptr;
}

}  // namespace kitvu
