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
                    r.options.width = static_cast<int>(v.number);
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
            .choices = {"text", "html", "svg"},
            .help = "text (default), html or svg",
            .manual = "plain text, one escaped\n.B <pre>\nelement, or an SVG picture.",
            .apply = [](Request& r,
                        const Value& v) { r.options.format = static_cast<RenderFormat>(v.choice); },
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

const std::vector<RenderOptionEntry>& renderOptionTable() {
    static const std::vector<RenderOptionEntry> table = makeTable();
    return table;
}

const RenderOptionEntry* findRenderOption(std::string_view name) {
    for (const RenderOptionEntry& entry : renderOptionTable()) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace kitvu
