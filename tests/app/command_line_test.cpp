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
    ASSERT_TRUE(parsed.options.keys.has_value());
    EXPECT_EQ(*parsed.options.keys, (std::vector<std::string>{"a", "\x1b"}));
    EXPECT_EQ(parsed.options.screenshot, "s.png");
    EXPECT_TRUE(parseCommandLine({"--help"}).options.help);
    EXPECT_TRUE(parseCommandLine({"--version"}).options.version);
    EXPECT_EQ(parseCommandLine({"--display=none"}).options.display, DisplayChoice::none);
    EXPECT_EQ(parseCommandLine({"--display=window"}).options.display, DisplayChoice::window);
}

TEST(CommandLine, UnknownOrMalformedOptionsAreUsageErrors) {
    for (const char* argument : {"--bogus", "--display=tv", "--display", "--terminal=vt100",
                                 "--keys=<Nope>", "--screenshot=", "file.txt", "--keys"}) {
        SCOPED_TRACE(argument);
        EXPECT_NE(parseCommandLine({argument}).error, "");
    }
}

}  // namespace
}  // namespace kitvu
