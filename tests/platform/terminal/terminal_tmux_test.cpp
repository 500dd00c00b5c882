// The program in a real terminal multiplexer: tmux runs it in cell mode, the test types
// through tmux and reads the pane as text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "codes/utf8.h"
#include "font/glyph_characters.h"
#include "support/fake_host.h"
#include "support/run_process.h"

namespace kitvu::test {
namespace {

// Drives the program through a private tmux server. A test starts a detached session named
// "kitvu", polls the pane with waitFor() until some expected text shows, then takes one capture
// with lines() and checks it row by row. Keys go in through send-keys, and the next waitFor()
// shows that they took effect. Nothing may be read before such a wait, because tmux returns at
// once while the program is still drawing.
class Tmux {
  public:
    // A server of its own for each test: the last one may still be going away.
    Tmux() : socket_("kitvu-test-" + std::to_string(::getpid()) + "-" + std::to_string(next()++)) {}
    ~Tmux() { run({"kill-server"}); }
    // A copy would share the socket name, and its destructor would kill the server still in use.
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

    // The arguments come by value so that the common prefix can go in front: run({"kill-server"})
    // becomes env LC_ALL=C.UTF-8 tmux -u -f /dev/null -L <socket> kill-server. The empty
    // configuration keeps the user's own tmux settings out, and -u with the locale keeps the
    // characters UTF-8.
    ProcessResult run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"/usr/bin/env", "LC_ALL=C.UTF-8", "tmux", "-u", "-f",
                                             "/dev/null", "-L", socket_});
        return runProcess(arguments);
    }

    // The pane's lines as text.
    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        // capture-pane drops the blanks at the end of each row, so tests can compare whole rows
        // without padding them to the pane's width.
        std::istringstream text(run({"capture-pane", "-p", "-t", "kitvu"}).out);
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Waits until some line of the pane holds `text`.
    bool waitFor(const std::string& text, double seconds = 10.0) const {
        // The steady clock keeps the limit right when the system time is changed.
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < until) {
            for (const std::string& line : lines()) {
                // The text must lie within one row; text that wraps onto the next is not found.
                if (line.find(text) != std::string::npos) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

  private:
    // Counts the servers of this process; with the process id in the name, test programs running
    // side by side do not meet on one socket.
    static int& next() {
        static int count = 0;
        return count;
    }
    std::string socket_;
};

// Rows count from 1, as on the screen, so `row` must be at least 1. A row past the end reads as
// empty, which lets a short capture fail a comparison instead of reading out of bounds.
std::string line(const std::vector<std::string>& lines, std::size_t row) {
    return row <= lines.size() ? lines[row - 1] : std::string{};
}

// For characters of more than one byte, such as U+2500, which std::string's count and char
// constructor cannot repeat.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// The characters of the 39 glyphs from `first` on, as the strip shows them.
std::string stripOf(int face, int first) {
    std::string out;
    for (int glyph = first; glyph < first + 39; ++glyph) {
        out += utf8::encode(glyphCharacter(face, static_cast<std::int16_t>(glyph)));
    }
    return out;
}

// Starts the program in a detached tmux session "kitvu" of the given size, in `folder`, with a
// copy of the built font there; "program ended" shows when it is over.
void startProgram(const Tmux& tmux, const TemporaryFolder& folder, int columns, int rows) {
    // A font that the test has already put in the folder stays; the test with altered glyphs
    // depends on this.
    if (!std::filesystem::exists("kitvu.fnt")) {
        std::filesystem::copy_file(std::string(KITVU_BUILD_DIR) + "/kitvu.fnt", "kitvu.fnt");
    }
    // The semicolons let the echo run whatever the program's exit status, and the sleep keeps the
    // pane open long enough to be read.
    const std::string command =
        std::string(KITVU_PROGRAM) +
        " --display=terminal --terminal=cells; echo program ended; sleep 60";
    // A failed ASSERT leaves only this function; the calling test goes on to its own waitFor().
    ASSERT_EQ(tmux.run({"new-session", "-d", "-s", "kitvu", "-x", std::to_string(columns), "-y",
                        std::to_string(rows), "-c", folder.path(), command})
                  .exitCode,
              0);
}

TEST(TerminalInTmux, TheProgramShowsItsScreenAsTextTakesKeysAndGivesThePaneBack) {
    if (!Tmux::available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TemporaryFolder folder;
    std::filesystem::copy_file(std::string(KITVU_BUILD_DIR) + "/kitvu.fnt", "kitvu.fnt");
    Tmux tmux;
    const std::string command =
        std::string(KITVU_PROGRAM) +
        " --display=terminal --terminal=cells; echo program ended; sleep 60";
    ASSERT_EQ(tmux.run({"new-session", "-d", "-s", "kitvu", "-x", "80", "-y", "30", "-c",
                        folder.path(), command})
                  .exitCode,
              0);
    ASSERT_TRUE(tmux.waitFor("SAVE TO: temp.txt"));

    const std::vector<std::string> screen = tmux.lines();
    EXPECT_NE(line(screen, 2).find("1.00"), std::string::npos);
    EXPECT_EQ(line(screen, 3), std::string(79, '='));
    EXPECT_EQ(line(screen, 22), std::string(79, '='));
    // rfind() with position 0 looks only at the start of the row, so this checks a prefix.
    EXPECT_EQ(line(screen, 23).rfind(" use \u2190 \u2192 \u2191 \u2193, <ESC> and <ENTER>", 0), 0u);
    EXPECT_NE(line(screen, 25).find("(^A - ^Z):"), std::string::npos);
    EXPECT_NE(line(screen, 25).find("SYMBOL(\u2191 \u2193): +  SAVE TO: temp.txt"),
              std::string::npos);
    // 26 small and 13 capital letters make 39, one for each glyph of the strip, two columns apart.
    EXPECT_EQ(line(screen, 28),
              " a b c d e f g h i j k l m n o p q r s t u v w x y z A B C D E F G H I J K L M");
    // The line above the status row is a line; the box shows as reverse video, not here.
    EXPECT_EQ(line(screen, 24), "\u2500" + repeated("\u2500", 78));

    tmux.run({"send-keys", "-t", "kitvu", "c"});  // pick: the preview fills with the symbol
    // Waiting here makes sure that the pick was handled before Escape ends the program.
    ASSERT_TRUE(tmux.waitFor("+++"));
    tmux.run({"send-keys", "-t", "kitvu", "Escape"});
    ASSERT_TRUE(tmux.waitFor("program ended"));
    const std::vector<std::string> after = tmux.lines();
    for (const std::string& text : after) {
        EXPECT_EQ(text.find("SAVE TO"), std::string::npos) << "the program's screen stayed";
    }
    // 0 for the alternate screen and 1 for the cursor: the program has left the one and shown the
    // other again.
    EXPECT_EQ(
        tmux.run({"display-message", "-p", "-t", "kitvu", "#{alternate_on}#{cursor_flag}"}).out,
        "01\n");
    EXPECT_TRUE(fileExists("TEMP.TXT"));
}

TEST(TerminalInTmux, TheTitleTheLabelsAndTheStripReadAsCharactersInBothFaces) {
    if (!Tmux::available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TemporaryFolder folder;
    Tmux tmux;
    startProgram(tmux, folder, 80, 30);
    ASSERT_TRUE(tmux.waitFor(stripOf(0, 200)));
    const std::vector<std::string> screen = tmux.lines();
    EXPECT_EQ(line(screen, 2).rfind("  \u6C49\u5B57\u56FE\u6848\u5236\u4F5C      1.00", 0), 0u)
        << line(screen, 2);
    EXPECT_EQ(line(screen, 25).rfind("    \u62FC\u97F3\u8F93\u5165(^A - ^Z):", 0), 0u)
        << line(screen, 25);
    EXPECT_NE(line(screen, 25).find("     \u7B80\u4F53\u7E41\u4F53   SYMBOL("), std::string::npos);
    EXPECT_EQ(line(screen, 27), stripOf(0, 200));

    // The steps build on each other: each key acts on the state the last one left. A page is 39
    // glyphs, so Right goes from 200 to 239. Where a step expects the same strip as the one
    // before, the wait can succeed at once, and it is the next change of strip that shows the key
    // was taken.
    const struct {
        const char* keys;
        std::string strip;
    } steps[] = {
        {"Right", stripOf(0, 239)},  // a page
        {"C-a", stripOf(0, 659)},    // a jump to A
        {"Space", stripOf(0, 659)},  // into the face selector: nothing moves yet
        {"Right", stripOf(1, 659)},  // the traditional face
        {"Escape", stripOf(1, 659)}, {"C-b", stripOf(1, 695)},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        tmux.run({"send-keys", "-t", "kitvu", step.keys});
        EXPECT_TRUE(tmux.waitFor(step.strip)) << line(tmux.lines(), 27);
    }
    // If they were equal, the step that changes the face would pass without any change.
    EXPECT_NE(stripOf(1, 659), stripOf(0, 659));  // the faces differ in this section
}

TEST(TerminalInTmux, AFontOfOtherGlyphsShowsTheirPixelsAsBlocksNeverAWrongCharacter) {
    if (!Tmux::available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TemporaryFolder folder;
    {
        // The built font with one pixel of every glyph moved: other glyphs of the same size.
        std::ifstream in(std::string(KITVU_BUILD_DIR) + "/kitvu.fnt", std::ios::binary);
        // The extra parentheses keep this from being read as the declaration of a function.
        std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // 8836 records of 32 bytes, so the font must hold at least 282752 bytes.
        for (std::size_t record = 0; record < 2 * 4418; ++record) {
            // Exclusive or changes the bit whether it was set or clear, so no glyph keeps its old
            // shape.
            font[record * 32 + 31] = static_cast<char>(font[record * 32 + 31] ^ 0x01);
        }
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the program starts.
        std::ofstream("kitvu.fnt", std::ios::binary) << font;
    }
    Tmux tmux;
    startProgram(tmux, folder, 80, 30);
    ASSERT_TRUE(tmux.waitFor("SAVE TO: temp.txt"));
    const std::vector<std::string> screen = tmux.lines();
    // The title, the labels and the strip: the rows that read as characters with the built font.
    for (const std::size_t row : {2u, 25u, 27u}) {
        SCOPED_TRACE(line(screen, row));
        const std::string text = line(screen, row);
        std::string_view rest = text;
        bool blocks = false;
        while (!rest.empty()) {
            const utf8::Decoded decoded = utf8::decodeFirst(rest);
            ASSERT_EQ(decoded.status, utf8::Status::ok);
            // Ideographs such as U+6C49 lie above this bound, block elements such as U+2588 below
            // it.
            EXPECT_LT(decoded.character, 0x2E80u) << "a character from the font's table";
            blocks |= decoded.character >= 0x2580 && decoded.character <= 0x259F;
            rest.remove_prefix(decoded.length);
        }
        // Without this a blank row would pass too.
        EXPECT_TRUE(blocks);
    }
}

TEST(TerminalInTmux, ASmallPaneShowsANoticeUntilItIsLargeEnoughWhileKeysKeepWorking) {
    if (!Tmux::available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TemporaryFolder folder;
    Tmux tmux;
    startProgram(tmux, folder, 80, 24);
    const std::string notice = "kitvu needs 80 \u00D7 30; this terminal is 80 \u00D7 24";
    ASSERT_TRUE(tmux.waitFor(notice));
    const std::vector<std::string> small = tmux.lines();
    // The notice is 45 columns wide, and (80 - 45) / 2 rounds down to 17 spaces; row 12 is the
    // middle of 24.
    EXPECT_EQ(line(small, 12), std::string(17, ' ') + notice);
    for (const std::string& text : small) {
        EXPECT_EQ(text.find("SAVE TO"), std::string::npos) << "the screen does not fit";
    }
    tmux.run({"send-keys", "-t", "kitvu", "c"});  // a pick, taken while the notice shows
    tmux.run({"resize-window", "-t", "kitvu", "-x", "80", "-y", "30"});
    ASSERT_TRUE(tmux.waitFor("SAVE TO: temp.txt"));
    // The symbol shows only if the key pressed under the notice was kept.
    ASSERT_TRUE(tmux.waitFor("+++"));
    const std::vector<std::string> large = tmux.lines();
    EXPECT_EQ(line(large, 3), std::string(79, '='));
    EXPECT_EQ(line(large, 28),
              " a b c d e f g h i j k l m n o p q r s t u v w x y z A B C D E F G H I J K L M");
    for (const std::string& text : large) {
        EXPECT_EQ(text.find("kitvu needs"), std::string::npos);
    }
}

TEST(TerminalInTmux, ALargerPaneShowsTheScreenInItsMiddle) {
    if (!Tmux::available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TemporaryFolder folder;
    Tmux tmux;
    startProgram(tmux, folder, 100, 40);
    ASSERT_TRUE(tmux.waitFor(stripOf(0, 200)));
    // 10 columns to the left of the screen and 5 rows above it.
    const std::vector<std::string> screen = tmux.lines();
    EXPECT_EQ(line(screen, 5), "");
    EXPECT_EQ(line(screen, 3 + 5), std::string(10, ' ') + std::string(79, '='));
    EXPECT_EQ(line(screen, 27 + 5), std::string(10, ' ') + stripOf(0, 200));
    EXPECT_EQ(line(screen, 28 + 5).substr(0, 14), std::string(10, ' ') + " a b");
    // 5 rows above and 30 of the screen end at row 35, so row 36 is the first one below it.
    EXPECT_EQ(line(screen, 36), "");
    tmux.run({"resize-window", "-t", "kitvu", "-x", "120", "-y", "30"});
    // (120 - 80) / 2 gives 20 columns. The old picture had only 10 spaces before this line, so a
    // match means that the screen was drawn anew. With 30 rows nothing is left above it, and the
    // strip is back on row 27.
    EXPECT_TRUE(tmux.waitFor(std::string(20, ' ') + std::string(79, '=')));
    EXPECT_EQ(line(tmux.lines(), 27), std::string(20, ' ') + stripOf(0, 200));
}

}  // namespace
}  // namespace kitvu::test
