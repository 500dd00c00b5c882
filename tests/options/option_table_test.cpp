// The option table: the command lines parsed from it (values checked, applied in the order
// given, the messages of a GNU tool), and the man page and the bash completion holding exactly
// what the table makes of them for every command (KITVU_RECORD_GOLDEN=1 writes them instead).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/font_command_line.h"
#include "batch/render_command_line.h"
#include "options/option_docs.h"

namespace kitvu {
namespace {

// Binary mode keeps every byte, so record mode puts the rest of the file back unaltered. A file
// that can't be opened reads as an empty string, which then fails the marker search in
// expectMarkedPart.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only exactly "1" counts: unset, empty or "yes" leaves the tests comparing and the tree
// untouched.
bool recording() {
    const char* value = std::getenv("KITVU_RECORD_GOLDEN");
    return value != nullptr && std::string(value) == "1";
}

// Compares the marked part of a file of the tree with what the table makes, or puts it there
// in record mode.
void expectMarkedPart(const std::string& file, const MarkedPart& part, const std::string& made) {
    SCOPED_TRACE(file + ": " + part.begin);
    const std::string_view begin = part.begin;
    const std::string_view end = part.end;
    const std::string path = KITVU_SOURCE_DIR "/" + file;
    std::string text = readFile(path);
    // Only the text before the marker's first colon is searched for, so a begin line that differs
    // after the colon is still found and can be compared or rewritten. A marker without a colon is
    // searched for whole, since find then gives npos, which substr takes as "to the end".
    const std::size_t from = text.find(std::string(begin.substr(0, begin.find(':'))));
    // Searching on from the begin marker passes over an equal end line of a part higher up. If the
    // begin marker is missing, from is npos and this find gives npos too, so the asserts can wait
    // until after both searches.
    const std::size_t endLine = text.find(std::string(end), from);
    ASSERT_NE(from, std::string::npos) << "no line " << begin;
    ASSERT_NE(endLine, std::string::npos) << "no line " << end;
    // The part runs from the begin marker through the newline of the end line, so the text the
    // table makes has to hold both markers as well.
    const std::size_t to = text.find('\n', endLine) + 1;
    if (recording()) {
        text.replace(from, to - from, made);
        // The temporary stream is closed at the end of this statement, so the next call for the
        // same file already reads the new text.
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text.substr(from, to - from), made)
        << "the option table has changed: KITVU_RECORD_GOLDEN=1 writes " << file << " anew";
}

TEST(OptionTable, TheManPageAndTheCompletionHoldWhatTheTableMakesForEveryCommand) {
    // All commands share docs/kitvu.1, each with markers of its own, and each call reads the file
    // anew, so parts recorded earlier in the loop are kept. A failed ASSERT leaves only
    // expectMarkedPart; the remaining commands are still looked at.
    for (const Command command : allCommands) {
        expectMarkedPart("docs/kitvu.1", manPageMarkers(command), manPageOptions(command));
    }
    expectMarkedPart("packaging/kitvu.bash-completion", completionMarkers(), completionValues());
}

TEST(RenderCommandLine, ValuesAreCheckedAndTheLastOneGivenWins) {
    // --sty is enough to name --style and comes after "half", so braille wins. Text may stand
    // between options, as 你 does, while everything after the lone -- is text: that --trim lands in
    // parsed.text and options.trim stays false.
    const ParsedRenderCommandLine parsed = parseRenderCommandLine(
        {"--style", "half", "--sty=braille", "--width=0", "你", "--ink=#", "--", "--trim"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.request.options.style, RenderStyle::braille);
    EXPECT_EQ(parsed.request.options.width, 0);
    // Since 0 is a valid width, widthGiven is what tells a given --width=0 from no --width at all.
    EXPECT_TRUE(parsed.request.widthGiven);
    EXPECT_EQ(parsed.request.options.ink, "#");
    EXPECT_FALSE(parsed.request.options.trim);
    EXPECT_EQ(parsed.text, (std::vector<std::string>{"你", "--trim"}));
    EXPECT_FALSE(parseRenderCommandLine({}).request.widthGiven);
}

TEST(RenderCommandLine, AnErrorIsSaidAsGetoptWouldSayIt) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // --s is ambiguous because --style, --size and --spacing all begin with it. In echoed input
    // the escape byte becomes \e, a tab \t, the bell \x07 and the two bytes C2 9B U+009B; 300 x's
    // are cut to 200 and an ellipsis.
    const Case cases[] = {
        {{"--style=fancy"}, "invalid --style 'fancy' (pixels, wide, half, quadrant, braille)"},
        {{"--width=12x"}, "invalid --width '12x' (a number of columns, 0 for no wrapping)"},
        {{"--width=1000001"}, "invalid --width '1000001' (a number of columns, 0 for no wrapping)"},
        {{"--width"}, "option '--width' requires an argument"},
        {{"--ink=\xFF"}, "--ink is not valid UTF-8"},
        {{"--font="}, "--font needs a file name"},
        {{"--trim=yes"}, "option '--trim' doesn't allow an argument"},
        {{"--s=1"}, "option '--s' is ambiguous"},
        {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
        {{"-q"}, "invalid option -- 'q'"},
        // Blanks around a number are refused on either side.
        {{"--size= 16"}, "invalid --size ' 16' (a number of pixels from 8 to 128)"},
        {{"--size=16 "}, "invalid --size '16 ' (a number of pixels from 8 to 128)"},
        {{"--spacing=\t-2"}, "invalid --spacing '\\t-2' (a whole number from -16 to 100)"},
        // What the user gave is echoed without its controls, and cut when long.
        {{"--style=\x1B]0;x\a\x1B[31mX"},
         "invalid --style '\\e]0;x\\x07\\e[31mX' (pixels, wide, half, quadrant, braille)"},
        {{"--fg=\x1B[31m"}, "invalid --fg '\\e[31m' (a CSS colour name, #rrggbb or 0..255)"},
        {{"--gradient=red,\xC2\x9B"},
         "invalid --gradient 'red,U+009B' (two or more colours, C1,C2[,...], each a CSS name, "
         "#rrggbb or 0..255)"},
        {{"--frob\x1B[2J"}, "unrecognized option '--frob\\e[2J'"},
        {{"-\x1B"}, "invalid option -- '\\e'"},
        {{"--style=" + std::string(300, 'x')},
         "invalid --style '" + std::string(200, 'x') +
             "\xE2\x80\xA6' (pixels, wide, half, quadrant, braille)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(parseRenderCommandLine(c.arguments).error, c.error);
    }
}

TEST(OptionTable, EachEntryFillsTheRequestOfItsOwnCommandAndNamesAreOncePerCommand) {
    for (const Command command : allCommands) {
        for (const OptionEntry& entry : optionsOf(command)) {
            SCOPED_TRACE(std::string(entry.name));
            // Exactly one of the three function pointers is set in each entry, the one for the
            // command that lists it.
            EXPECT_EQ(entry.apply != nullptr, command == Command::render);
            EXPECT_EQ(entry.applyToFont != nullptr, command == Command::font);
            EXPECT_EQ(entry.applyToProgram != nullptr, command == Command::program);
            // Addresses are compared, not names: with a name listed twice in one command, a lookup
            // can give only one of the two entries, and the other fails here.
            EXPECT_EQ(findOption(command, entry.name), &entry);
        }
    }
    std::size_t total = 0;
    for (const Command command : allCommands) {
        total += optionsOf(command).size();
    }
    // An entry that optionsOf leaves out for every command makes the sum fall short of the table.
    EXPECT_EQ(total, optionTable().size()) << "a command's entries are not all together";
}

TEST(FontCommandLine, TakesItsOptionsAndSaysWhatIsMissingOrWrong) {
    // --fa is the shortest form that works for --face, as --f could be --font too. "Hi" is neither
    // of the words font and all, so it is taken as the characters themselves.
    const ParsedFontCommandLine parsed =
        parseFontCommandLine({"--export", "bdf", "--chars=Hi", "--fa=japanese", "--font=x.fnt"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.request.format, FontExport::bdf);
    EXPECT_EQ(parsed.request.characters, ExportCharacters::text);
    EXPECT_EQ(parsed.request.charactersText, "Hi");
    EXPECT_EQ(parsed.request.face, FaceChoice::japanese);
    EXPECT_EQ(parsed.request.fontFile, "x.fnt");
    EXPECT_EQ(parseFontCommandLine({"--export=flf", "--chars=all"}).request.characters,
              ExportCharacters::all);
    // --help answers where it stands: nothing after it is looked at, what comes before is.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-h", "extra"}, {"--help", "--bogus"}, {"-h", "--export=ttf"}}) {
        SCOPED_TRACE(arguments.back());
        // Help also lifts the need for --export: none of these lines gives a valid one, yet the
        // error stays empty.
        const ParsedFontCommandLine parsed = parseFontCommandLine(arguments);
        EXPECT_TRUE(parsed.request.help);
        EXPECT_EQ(parsed.error, "");
    }
    EXPECT_EQ(parseFontCommandLine({"--bogus", "-h"}).error, "unrecognized option '--bogus'");

    // A wrong option is reported ahead of a missing --export, which is why --face=x can stand
    // alone here. --style is refused as unknown because it belongs to the render command.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "--export=flf or --export=bdf is needed"},
        {{"--export=ttf"}, "invalid --export 'ttf' (flf, bdf)"},
        {{"--face=x"},
         "invalid --face 'x' (as-typed, simplified, traditional, hongkong, japanese)"},
        {{"--f=x"}, "option '--f' is ambiguous"},
        {{"--chars="}, "--chars needs font, all or a text"},
        {{"--font="}, "--font needs a file name"},
        {{"--export"}, "option '--export' requires an argument"},
        {{"--help=me"}, "option '--help' doesn't allow an argument"},
        {{"--export=flf", "extra"}, "unexpected argument 'extra'"},
        {{"--style=half"}, "unrecognized option '--style=half'"},
    };
    for (const auto& [arguments, message] : cases) {
        // The message serves as the trace because the first case has no argument to show.
        SCOPED_TRACE(message);
        EXPECT_EQ(parseFontCommandLine(arguments).error, message);
    }
}

}  // namespace
}  // namespace kitvu
