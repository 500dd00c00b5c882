// Colour as `kitvu render` decides it from its surroundings: automatic colour only to a
// terminal, never with NO_COLOR or TERM=dumb, the depth from COLORTERM and TERM; and SVG
// written as it streams, valid XML whether its size is written over in place (a file) or put
// before the rest kept aside (a pipe).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "harness/pty_session.h"
#include "render/color.h"
#include "render/color_plan.h"
#include "render/contrast.h"
#include "support/png_read.h"
#include "support/run_process.h"

namespace kitvu::test {
namespace {

const std::string builtFont = KITVU_BUILD_DIR "/kitvu.fnt";

// The command line of kitvu render in a shell word each, for sh -c.
std::string renderCommand(const std::string& options) {
    return std::string("'") + KITVU_PROGRAM + "' render --font='" + builtFont + "' " + options +
           " 中";
}

// Runs kitvu render with `environment` (NAME=VALUE words, after the variables it cares for are
// cleared), in a terminal of its own (script's pseudo-terminal) or into a pipe.
ProcessResult renderIn(bool terminal, const std::string& environment, const std::string& options) {
    const std::string command =
        "env -u NO_COLOR -u COLORTERM TERM=xterm " + environment + " " + renderCommand(options);
    if (terminal) {
        return runProcess({"/usr/bin/script", "-qec", command, "/dev/null"});
    }
    return runProcess({"/bin/sh", "-c", command + " | cat"});
}

TEST(RenderColorCommand, AutomaticColourIsForATerminalThatWantsIt) {
    struct Case {
        bool terminal;
        const char* environment;
        const char* options;
        const char* escape;  // nullptr: no escape at all
    };
    const Case cases[] = {
        {true, "TERM=xterm-256color", "--rainbow", "\x1b[38;5;"},
        {true, "COLORTERM=truecolor", "--fg=crimson", "\x1b[38;2;220;20;60m"},
        {true, "TERM=linux", "--fg=crimson", "\x1b[31m"},
        {true, "NO_COLOR=", "--fg=crimson", "\x1b[31m"},
        {true, "NO_COLOR=1", "--fg=crimson --bg=navy", nullptr},
        {true, "TERM=dumb", "--rainbow", nullptr},
        {true, "", "--color=never --rainbow", nullptr},
        {true, "", "", nullptr},  // no colour asked for: none written
        {false, "TERM=xterm-256color", "--rainbow", nullptr},
        {false, "TERM=xterm-256color", "--color=always --rainbow", "\x1b[38;5;"},
        {false, "NO_COLOR=1 TERM=dumb", "--color=always --fg=crimson", "\x1b[31m"},
        {false, "", "--format=irc --fg=crimson",
         "\x03"
         "04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.terminal ? "terminal " : "pipe ") << c.environment << " " << c.options);
        const ProcessResult run = renderIn(c.terminal, c.environment, c.options);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_NE(run.out.find("++"), std::string::npos) << run.out;  // some art
        if (c.escape == nullptr) {
            EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
        } else {
            EXPECT_NE(run.out.find(c.escape), std::string::npos);
        }
    }
}

TEST(RenderColorCommand, ABadColourIsAUsageError) {
    for (const std::string option : {"--fg=reddish", "--bg=#12345", "--gradient=red",
                                     "--gradient=red,,blue", "--color=sometimes"}) {
        SCOPED_TRACE(option);
        const ProcessResult run = runKitvu({"render", "--font=" + builtFont, option, "中"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("kitvu render: "), std::string::npos) << run.err;
    }
}

// A million hanzi make an SVG of hundreds of megabytes: it is checked by xmllint as it streams
// and never kept whole.
TEST(RenderColorCommand, TheSvgOfAMillionHanziIsValidXmlToAFileAndThroughAPipe) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kitvu-svg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string text = (folder / "text.txt").string();
    {
        // The level-one hanzi of GB2312 over and over, 40 a line.
        std::ofstream out(text, std::ios::binary);
        const std::string hanzi =
            "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分";
        std::size_t characters = 0;
        while (characters < 1000000) {
            out << hanzi << "\n";
            characters += hanzi.size() / 3;
        }
    }
    const std::string svg = (folder / "art.svg").string();
    const std::string render = std::string("'") + KITVU_PROGRAM + "' render --font='" + builtFont +
                               "' --format=svg --rainbow < '" + text + "'";
    const ProcessResult toFile = runProcess(
        {"/bin/sh", "-c", render + " > '" + svg + "' && xmllint --stream --noout '" + svg + "'"});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_GT(std::filesystem::file_size(svg), 100'000'000u);
    // Through a pipe the same bytes come, the size first.
    const ProcessResult throughPipe =
        runProcess({"/bin/bash", "-c",
                    "set -o pipefail; " + render +
                        " | tee >(xmllint --stream --noout -) | cmp - '" + svg + "'"});
    EXPECT_EQ(throughPipe.exitCode, 0) << throughPipe.err;
    std::filesystem::remove_all(folder);
}

// Characters that XML does not allow, U+FFFE and U+FFFF, stay out of the picture's title, and
// are drawn as any character the font lacks.
TEST(RenderColorCommand, TheSvgOfNoncharactersIsXml) {
    const std::string render =
        std::string("'") + KITVU_PROGRAM + "' render --font='" + builtFont + "' --format=svg";
    const ProcessResult run =
        runProcess({"/bin/bash", "-c",
                    "svg=$(printf 'a\\xef\\xbf\\xbeb\\xef\\xbf\\xbf\\x07' | " + render +
                        " 2>/dev/null) && printf '%s\\n' \"$svg\" | xmllint --noout - && "
                        "printf '%s\\n' \"$svg\" | grep -c '<title>ab</title>'"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1\n");
    EXPECT_EQ(run.err, "");
}

// Art of a few words goes out in one piece, without the writing thread: through a pipe it too
// comes with its size, and once; a device that seeks (/dev/null) takes it as a file does.
TEST(RenderColorCommand, TheSvgOfAWordThroughAPipeIsTheFilesBytes) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kitvu-svg-word-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string svg = (folder / "art.svg").string();
    const std::string render = std::string("'") + KITVU_PROGRAM + "' render --font='" + builtFont +
                               "' --format=svg --fg=crimson";
    for (const std::string& how : {render + " 中国", "echo 中国 | " + render}) {
        SCOPED_TRACE(how);
        const ProcessResult toFile = runProcess({"/bin/sh", "-c", how + " > '" + svg + "'"});
        ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
        const ProcessResult throughPipe = runProcess({"/bin/sh", "-c", how + " | cat"});
        EXPECT_EQ(throughPipe.exitCode, 0) << throughPipe.err;
        std::ifstream in(svg, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(file.find("width=\"256\" height=\"128\""), std::string::npos) << file;
        EXPECT_EQ(throughPipe.out, file);
        const ProcessResult discarded = runProcess({"/bin/sh", "-c", how + " > /dev/null"});
        EXPECT_EQ(discarded.exitCode, 0) << discarded.err;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kitvu::test

namespace kitvu::test {
namespace {

// Runs `kitvu render ARGUMENTS` in a terminal of its own that shows 24-bit colour.
int execRender(std::vector<std::string> arguments) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("COLORTERM", "truecolor", 1);
    ::unsetenv("NO_COLOR");
    arguments.insert(arguments.begin(), {"kitvu", "render", "--font=" + builtFont});
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    ::execv(KITVU_PROGRAM, argv.data());
    return 127;
}

// The 24-bit ink colours of terminal output.
std::vector<Rgb> inkColours(const std::string& output) {
    std::vector<Rgb> colours;
    for (std::size_t at = output.find("\x1b[38;2;"); at != std::string::npos;
         at = output.find("\x1b[38;2;", at + 1)) {
        int r = 0, g = 0, b = 0;
        if (std::sscanf(output.c_str() + at, "\x1b[38;2;%d;%d;%dm", &r, &g, &b) == 3) {
            colours.push_back(Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                  static_cast<std::uint8_t>(b)});
        }
    }
    return colours;
}

// An effect's colours in a terminal are chosen for the background that the terminal answers
// it has: the same metal is bright on black and dark on white, and stands out on both.
TEST(RenderColorCommand, AnEffectInATerminalTakesColoursForTheBackgroundItAnswers) {
    struct Case {
        const char* answer;
        Rgb background;
    };
    const Case cases[] = {{"rgb:0000/0000/0000", Rgb{0, 0, 0}},
                          {"rgb:ffff/ffff/ffff", Rgb{255, 255, 255}}};
    std::vector<std::vector<Rgb>> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        PtyChild child([](int) { return execRender({"--metal", "中"}); });
        ASSERT_TRUE(child.waitForOutput("\x1b]11;?"));
        child.type(std::string("\x1b]11;") + c.answer + "\x1b\\\x1b[?62;22c");
        EXPECT_EQ(child.waitForExit(), 0);
        const std::vector<Rgb> inks = inkColours(child.output());
        ASSERT_FALSE(inks.empty());
        for (const Rgb ink : inks) {
            EXPECT_GE(contrastRatio(ink, c.background), leastInkContrast) << hexColor(ink);
        }
        seen.push_back(inks);
    }
    EXPECT_NE(seen[0], seen[1]);
}

// The terminal is asked only where the art goes to it, and not while the text comes from it.
TEST(RenderColorCommand, OutputToAFileOrTextFromTheTerminalAsksTheTerminalNothing) {
    PtyChild toAFile([](int) {
        ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
        return execRender({"--color=always", "--rainbow", "中"});
    });
    EXPECT_EQ(toAFile.waitForExit(), 0);
    EXPECT_EQ(toAFile.output().find("\x1b]11"), std::string::npos);
    PtyChild fromTheTerminal([](int) {
        termios modes{};  // Ctrl+D ends the text, as in a shell's terminal
        ::tcgetattr(STDIN_FILENO, &modes);
        modes.c_cc[VEOF] = 4;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        return execRender({"--rainbow"});
    });
    fromTheTerminal.type("中\n");
    ASSERT_TRUE(fromTheTerminal.waitForOutput("\x1b[0m\r\n"));  // a row of the art
    fromTheTerminal.type("\x04");
    EXPECT_EQ(fromTheTerminal.waitForExit(), 0);
    EXPECT_EQ(fromTheTerminal.output().find("\x1b]11"), std::string::npos);
    EXPECT_FALSE(inkColours(fromTheTerminal.output()).empty());
}

// A PNG in two colours is a one-bit palette, its ink where the plain picture's is: white ink
// on black reads back as the plain picture inverted.
TEST(RenderColorCommand, APngInColourHasItsInkWhereThePlainOneHas) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kitvu-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string colored = (folder / "colored.png").string();
    const std::string inverted = (folder / "inverted.png").string();
    const std::string render = std::string("'") + KITVU_PROGRAM + "' render --font='" + builtFont +
                               "' --format=png --scale=2 ";
    ASSERT_EQ(runProcess({"/bin/sh", "-c",
                          render + "--fg=white --bg=black 中国 > '" + colored + "' && " + render +
                              "--invert 中国 > '" + inverted + "'"})
                  .exitCode,
              0);
    std::ifstream in(colored, std::ios::binary);
    std::string header(26, '\0');
    in.read(header.data(), 26);
    EXPECT_EQ(header[24], 1) << "not one bit";
    EXPECT_EQ(header[25], 3) << "not a palette";
    const std::optional<Bitmap> a = readBitmapPng(colored);
    const std::optional<Bitmap> b = readBitmapPng(inverted);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->width, 64);
    EXPECT_EQ(a->pixels, b->pixels);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kitvu::test

namespace kitvu::test {
namespace {

// Vertical text takes the punctuation's vertical forms from the glyph sources (Unifont holds
// them, kitvu.fnt does not); across, the same characters stay as typed.
TEST(RenderColorCommand, VerticalPunctuationIsDrawnInItsVerticalForms) {
    const std::string text = "「春眠」，（晓）《鸟》！";
    const ProcessResult vertical =
        runKitvu({"render", "--font=" + builtFont, "--vertical", "--verbose", text});
    ASSERT_EQ(vertical.exitCode, 0) << vertical.err;
    EXPECT_NE(vertical.err.find("\uFE41\uFE42\uFE10\uFE35\uFE36\uFE3D\uFE3E\uFE15"),
              std::string::npos)
        << vertical.err;
    const ProcessResult across = runKitvu({"render", "--font=" + builtFont, "--verbose", text});
    EXPECT_EQ(across.err.find("\uFE10"), std::string::npos) << across.err;
}

}  // namespace
}  // namespace kitvu::test
