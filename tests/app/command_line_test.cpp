/*
 * Checks how parseCommandLine turns a list of arguments into options and an error text, where an
 * empty error means the arguments were accepted. The lists hold no program name, so their first
 * entry is already an argument to parse. The tests go from the defaults through the accepted
 * spellings to the wording of usage errors. The last one parses several times in a row, since
 * getopt_long keeps its place in global variables that outlive a call.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace kitvu {
namespace {

TEST(CommandLine, NoArgumentsLeaveEverythingToTheProgram) {
    const ParsedCommandLine parsed = parseCommandLine({});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.display, DisplayChoice::automatic);
    EXPECT_EQ(parsed.options.terminal, TerminalMode::automatic);
    EXPECT_FALSE(parsed.options.keys.has_value());
    EXPECT_EQ(parsed.options.screenshot, "");
}

TEST(CommandLine, OptionsAreTakenAsWritten) {
    const ParsedCommandLine parsed = parseCommandLine(
        {"--display=terminal", "--terminal=sixel", "--keys=a<Esc>", "--screenshot=s.png"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.display, DisplayChoice::terminal);
    EXPECT_EQ(parsed.options.terminal, TerminalMode::sixel);
    // Must stop the test on an empty optional, because the next line dereferences it.
    ASSERT_TRUE(parsed.options.keys.has_value());
    // The script a<Esc> becomes two keys: the letter, then the single byte 0x1b for the name in
    // angle brackets.
    EXPECT_EQ(*parsed.options.keys, (std::vector<std::string>{"a", "\x1b"}));
    EXPECT_EQ(parsed.options.screenshot, "s.png");
    EXPECT_TRUE(parseCommandLine({"--help"}).options.help);
    EXPECT_TRUE(parseCommandLine({"--version"}).options.version);
    EXPECT_EQ(parseCommandLine({"--display=none"}).options.display, DisplayChoice::none);
    EXPECT_EQ(parseCommandLine({"--display=window"}).options.display, DisplayChoice::window);
}

TEST(CommandLine, AValueFollowsItsOptionAfterAnEqualsSignOrAsTheNextArgument) {
    // The lists spell the same five settings in different ways, so one set of expectations serves
    // them all.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--display=none", "--keys=a<Esc>", "--font=f.fnt",
                                   "--screenshot=s.png", "--terminal=cells"},
          std::vector<std::string>{"--display", "none", "--keys", "a<Esc>", "--font", "f.fnt",
                                   "--screenshot", "s.png", "--terminal", "cells"},
          // Unambiguous beginnings of a long name, as getopt_long takes them.
          std::vector<std::string>{"--disp", "none", "--k=a<Esc>", "--fo", "f.fnt", "--scr=s.png",
                                   "--term", "cells"}}) {
        // The first argument differs in each list (--display=none, --display, --disp), which is
        // enough to tell which one failed.
        SCOPED_TRACE(arguments.front());
        const ParsedCommandLine parsed = parseCommandLine(arguments);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.display, DisplayChoice::none);
        EXPECT_EQ(*parsed.options.keys, (std::vector<std::string>{"a", "\x1b"}));
        EXPECT_EQ(parsed.options.font, "f.fnt");
        EXPECT_EQ(parsed.options.screenshot, "s.png");
        EXPECT_EQ(parsed.options.terminal, TerminalMode::cells);
    }
}

TEST(CommandLine, ShortFormsAndTheEndOfOptions) {
    EXPECT_TRUE(parseCommandLine({"-h"}).options.help);
    EXPECT_TRUE(parseCommandLine({"-V"}).options.version);
    // Short options can share one dash, and both flags must be set: reading does not end at the
    // first.
    const ParsedCommandLine both = parseCommandLine({"-hV"});
    EXPECT_TRUE(both.options.help && both.options.version);
    // "--" ends the options: what follows is an argument, which the program takes none of.
    EXPECT_EQ(parseCommandLine({"--display=none", "--"}).error, "");
    EXPECT_EQ(parseCommandLine({"--", "--help"}).error, "unexpected argument '--help'");
    // A word after "--" must not switch help on as a side effect, even though the parse reports an
    // error.
    EXPECT_FALSE(parseCommandLine({"--", "--help"}).options.help);
    // A value that looks like an option is still the value.
    EXPECT_EQ(parseCommandLine({"--font", "--help"}).options.font, "--help");
}

TEST(CommandLine, UsageErrorsSayWhatIsWrongAsGnuProgramsDo) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"--keys"}, "option '--keys' requires an argument"},
        {{"--display=none", "--font"}, "option '--font' requires an argument"},
        {{"--help=me"}, "option '--help' doesn't allow an argument"},
        {{"--display=tv"}, "invalid display 'tv' (window, terminal or none)"},
        {{"--display"}, "option '--display' requires an argument"},
        {{"--terminal=vt100"}, "invalid terminal mode 'vt100' (auto, kitty, sixel or cells)"},
        {{"--screenshot="}, "--screenshot needs a file name"},
        {{"--font="}, "--font needs a file name"},
        {{"file.txt"}, "unexpected argument 'file.txt'"},
    };
    for (const auto& [arguments, message] : cases) {
        // The argument at fault is the last in each list, so it names the case: for
        // {"--display=none", "--font"} the trace shows --font.
        SCOPED_TRACE(arguments.back());
        EXPECT_EQ(parseCommandLine(arguments).error, message);
    }
    // rfind with position 0 can match only at the very start, so this tests for the prefix and
    // leaves the rest of the message free to change.
    EXPECT_EQ(parseCommandLine({"--keys=<Nope>"}).error.rfind("bad key script: ", 0), 0u);
}

TEST(CommandLine, EachParseStartsAfresh) {
    EXPECT_NE(parseCommandLine({"--bogus"}).error, "");
    EXPECT_EQ(parseCommandLine({"--display=none"}).error, "");
    // The error leaves -h behind the bad option; the next call must still begin at its own first
    // argument.
    EXPECT_EQ(parseCommandLine({"-x", "-h"}).error, "invalid option -- 'x'");
    EXPECT_TRUE(parseCommandLine({"-h"}).options.help);
}

}  // namespace
}  // namespace kitvu
