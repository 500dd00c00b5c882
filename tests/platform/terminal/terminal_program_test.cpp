// The whole program on a pseudo-terminal of its own, in cell mode, read through a terminal
// emulator as a user would see it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/run_command_line.h"
#include "codes/utf8.h"
#include "font/glyph_characters.h"
#include "harness/pty_session.h"
#include "harness/vterm_screen.h"
#include "support/fake_host.h"

namespace kitvu::test {
namespace {

// Runs the program in cell mode in the current folder with `locale` as LC_ALL.
using test::PtySize;

PtyChild startProgram(const std::string& locale, PtySize size = {}) {
    return PtyChild(
        [locale](int) {
            ::setenv("TERM", "xterm-256color", 1);
            ::unsetenv("TMUX");
            ::unsetenv("LANG");
            ::unsetenv("LC_CTYPE");
            ::setenv("LC_ALL", locale.c_str(), 1);
            char program[] = "kitvu";
            char display[] = "--display=terminal";
            char mode[] = "--terminal=cells";
            char* arguments[] = {program, display, mode, nullptr};
            return runCommandLine(3, arguments);
        },
        size);
}

void copyBuiltFont() {
    std::filesystem::copy_file(std::string(KITVU_BUILD_DIR) + "/kitvu.fnt", "kitvu.fnt");
}

std::string stripText(int face, int first) {
    std::string text;
    for (int glyph = first; glyph < first + 39; ++glyph) {
        text += utf8::encode(glyphCharacter(face, static_cast<std::int16_t>(glyph)));
    }
    return text;
}

// Strip glyph i shows in cells 2 i + 1 and 2 i + 2 of row 27, the character in the first.
void expectStrip(const VirtualTerminal& terminal, int face, int first) {
    for (int i = 0; i < 39; ++i) {
        SCOPED_TRACE(first + i);
        EXPECT_EQ(terminal.character(27, 2 * i + 1),
                  glyphCharacter(face, static_cast<std::int16_t>(first + i)));
    }
}

TEST(TerminalProgram, TheEmulatorReadsTheTitleLabelsAndStripAsCharactersThroughPagesJumpsAndFaces) {
    TemporaryFolder folder;
    copyBuiltFont();
    PtyChild child = startProgram("C.UTF-8");
    ASSERT_TRUE(child.waitForOutput(stripText(0, 200)));
    VirtualTerminal terminal(30, 80);
    terminal.feed(child.output());
    const std::u32string title = U"\u6C49\u5B57\u56FE\u6848\u5236\u4F5C";
    for (std::size_t i = 0; i < title.size(); ++i) {
        EXPECT_EQ(terminal.character(2, static_cast<int>(3 + 2 * i)), title[i]);
    }
    EXPECT_EQ(terminal.character(25, 5), U'\u62FC');
    EXPECT_EQ(terminal.character(25, 11), U'\u5165');
    EXPECT_EQ(terminal.character(25, 28), U'\u7B80');
    EXPECT_EQ(terminal.character(25, 32), U'\u7E41');
    EXPECT_EQ(terminal.character(25, 34), U'\u4F53');
    expectStrip(terminal, 0, 200);

    const struct {
        const char* keys;
        int face;
        int first;
    } steps[] = {
        {"\x1b[C", 0, 239},   // a page
        {"\x01", 0, 659},     // a jump to A
        {" \x1b[C", 1, 659},  // the face selector, the traditional face
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        child.clearOutput();
        child.type(step.keys);
        ASSERT_TRUE(child.waitForOutput(stripText(step.face, step.first)));
        terminal.feed(child.output());
        expectStrip(terminal, step.face, step.first);
    }
    child.clearOutput();
    child.type("\x1b");  // back to the main loop
    ::usleep(300000);
    child.type("\x1b");  // the end: nothing picked
    EXPECT_TRUE(WIFEXITED(child.waitForExit()));
    const std::string after = child.output().substr(child.output().rfind("\x1b[?1049l"));
    EXPECT_NE(after.find("kitvu: nothing picked; no file written"), std::string::npos) << after;
}

TEST(TerminalProgram, WithTheCLocaleNoByteAboveAsciiIsSent) {
    TemporaryFolder folder;
    copyBuiltFont();
    PtyChild child = startProgram("C");
    ASSERT_TRUE(child.waitForOutput("SAVE TO: temp.txt"));
    child.type("\x1b[C");
    child.type("a");
    ::usleep(400000);
    child.type("\x1b");
    const int status = child.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_NE(child.output().find("kitvu: wrote TEMP.TXT (810 bytes)"), std::string::npos);
    // Once the screen is gone, one line says how to see the glyphs.
    const std::string after = child.output().substr(child.output().rfind("\x1b[?1049l"));
    const std::string why = "a UTF-8 locale (e.g. LANG=C.UTF-8) shows them";
    ASSERT_NE(after.find(why), std::string::npos) << after;
    EXPECT_EQ(after.find(why), after.rfind(why));
    std::size_t above = 0;
    for (const char c : child.output()) {
        above += static_cast<unsigned char>(c) > 0x7F;
    }
    EXPECT_EQ(above, 0u);
    VirtualTerminal terminal(30, 80);
    terminal.feed(child.output().substr(0, child.output().rfind("\x1b[0m\x1b[H\x1b[2J")));
    EXPECT_EQ(terminal.row(25, 71).substr(63), U"temp.txt");  // nothing wrapped
    EXPECT_EQ(terminal.row(23, 12), U" use < > ^ v");
    EXPECT_EQ(terminal.linesScrolledOut, 0);
}

std::string fileText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Picks with `input` in a 100 x 40 terminal, the screen in its middle, then Esc: TEMP.TXT.
std::string picksMadeBy(const std::string& input) {
    TemporaryFolder folder;
    copyBuiltFont();
    PtyChild child = startProgram("C.UTF-8", {40, 100});
    EXPECT_TRUE(child.waitForOutput(stripText(0, 200)));
    VirtualTerminal running(40, 100);
    running.feed(child.output());
    EXPECT_TRUE(running.mouseReporting);
    EXPECT_EQ(running.character(27 + 5, 1 + 10), glyphCharacter(0, 200));  // centred
    child.type(input);
    ::usleep(400000);
    child.type("\x1b");
    EXPECT_EQ(child.waitForExit(), 0);
    VirtualTerminal ended(40, 100);
    ended.feed(child.output());
    EXPECT_FALSE(ended.mouseReporting);
    EXPECT_FALSE(ended.altScreen);
    return fileText("TEMP.TXT");
}

TEST(TerminalProgram, ClicksOnStripGlyphsPickAsTheirLettersAndTheWheelPages) {
    // Glyph i of the strip lies in columns 2 i + 1 and 2 i + 2 of the screen's row 27, its
    // letter in row 28; the screen starts at terminal row 6, column 11.
    const std::string typed = picksMadeBy("au\x1b[CM");
    ASSERT_FALSE(typed.empty());
    const std::string clicked = picksMadeBy(
        "\x1b[<0;11;32M\x1b[<0;11;32m"  // glyph a, its left half
        "\x1b[<2;53;32M\x1b[<0;200;1M"  // a right click, a click beside: nothing
        "\x1b[<0;22;33m\x1b[<0;52;33m"  // ... nor releases
        "\x1b[<0;52;32M"                // glyph u
        "\x1b[<65;50;32M"               // the wheel: the next page
        "\x1b[<0;88;33M");              // the letter M
    EXPECT_EQ(clicked, typed);
}

TEST(TerminalProgram, ATerminalOfNoSizeAsUnderScriptShowsTheScreenAsAt80By30) {
    TemporaryFolder folder;
    copyBuiltFont();
    PtyChild child = startProgram("C.UTF-8", {0, 0});
    ASSERT_TRUE(child.waitForOutput(stripText(0, 200)));
    EXPECT_EQ(child.output().find("kitvu needs"), std::string::npos);
    VirtualTerminal terminal(30, 80);
    terminal.feed(child.output());
    expectStrip(terminal, 0, 200);
    child.type("\x1b");
    EXPECT_EQ(child.waitForExit(), 0);
}

}  // namespace
}  // namespace kitvu::test
