// The one table of the options of `kitvu`, `kitvu render` and `kitvu font`. Each option is
// written here once, with the command that takes it, its value, its line of --help, its
// paragraph of the man page and what it does to that command's request; the command lines are
// parsed from the table (option_parser.h), --help, the man page's option lists and the bash
// completion's values are made from it (option_docs.h), and the page's text box offers the
// entries marked for it. Adding an option is adding one entry. An option's name, with '_' or
// camel case for its hyphens, is also the name another program would give it as NAME=VALUE.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/font_export.h"
#include "render/text_renderer.h"

namespace kitvu {

// The commands whose options the table holds.
enum class Command { program, render, font };
inline constexpr Command allCommands[] = {Command::program, Command::render, Command::font};

struct Options;  // what `kitvu` is asked (command_line.h)

// What a command line asks of `kitvu render`.
struct RenderRequest {
    RenderOptions options;
    bool widthGiven = false;   // else the width follows the terminal and the format
    std::string fontFile;      // empty: look for the font as the interactive program does
    int size = 16;             // pixels; 16 is kitvu.fnt's own size
    std::string typeface;      // a family or a generic name; empty: the default for the size
    std::string typefaceFile;  // --font-file: any font file FreeType reads
    bool listTypefaces = false;
    bool verbose = false;      // name on standard error where each character's glyph came from
    int scale = 1;             // whole-factor enlargement of a PNG picture
    bool heightGiven = false;  // else a vertical page is as high as the terminal, if any
    ColorWhen colorWhen = ColorWhen::automatic;
    bool strict = false;
    bool help = false;
};

enum class FontExport { none, flf, bdf };

// What a command line asks of `kitvu font`.
struct FontRequest {
    FontExport format = FontExport::none;
    ExportCharacters characters = ExportCharacters::font;
    std::string charactersText;  // for ExportCharacters::text
    FaceChoice face = FaceChoice::asTyped;
    std::string fontFile;  // empty: look for the font as the interactive program does
    bool help = false;
};

enum class OptionArgument { none, required, optional };

// What the value of an option is, for checking it, for the completion and for the page.
enum class OptionValue {
    none,    // a switch
    choice,  // one of `choices`
    number,  // a whole number from `minimum` to `maximum`
    text,    // any valid UTF-8; `choices`, if any, are what the completion suggests
    bytes,   // any bytes: the option reads them itself; `choices` as for text
    file,    // a file name, not empty
};

// An option's value as given, already checked against its entry.
struct GivenValue {
    std::string_view text;  // as typed; empty when an optional value is left out
    int choice = -1;        // the index into `choices`; -1 when an optional value is left out
    long number = 0;
};

// How the page's text box offers an option.
enum class PageControl { none, select, number, checkbox, text };

struct OptionEntry {
    Command command = Command::render;
    std::string_view name;  // without the dashes
    char shortName = 0;     // 0: none
    OptionArgument argument = OptionArgument::none;
    OptionValue value = OptionValue::none;
    std::string_view valueName;  // in --help and the man page: STYLE, N, FILE
    std::vector<std::string_view> choices;
    long minimum = 0;
    long maximum = 0;
    std::string_view fileSuffix;  // what the completion offers for a file: "fnt"; empty: any
    std::string_view valueHint;   // said after a bad value: "a number of columns, 0 for no ..."
    std::string_view subject;     // what that message calls the option; empty: --NAME
    std::string_view help;        // the words of its line in --help
    std::string_view manual;      // its paragraph in the man page, in roff
    PageControl page = PageControl::none;
    std::string_view pageDefault;  // the control's first value; empty: the first choice, or none
    bool pageOffersNone = false;   // a select of a required value that may be left out
    // Put the checked value into the request of the entry's command (the one of the three that
    // is set); may throw OptionError.
    void (*apply)(RenderRequest& request, const GivenValue& value) = nullptr;
    void (*applyToFont)(FontRequest& request, const GivenValue& value) = nullptr;
    void (*applyToProgram)(Options& options, const GivenValue& value) = nullptr;
};

// A value that the table accepts but that does not fit the rest of the command line.
struct OptionError {
    std::string message;
};

// Every entry, each command's together, in the order of its --help and of the man page.
const std::vector<OptionEntry>& optionTable();

// The entries of one command.
std::span<const OptionEntry> optionsOf(Command command);

// The entry of --NAME of the command, or nullptr.
const OptionEntry* findOption(Command command, std::string_view name);

}  // namespace kitvu
