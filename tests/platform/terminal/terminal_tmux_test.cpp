// The program in a real terminal multiplexer: tmux runs it in cell mode, the test types
// through tmux and reads the pane as text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_host.h"
#include "support/run_process.h"

namespace kitvu::test {
namespace {

class Tmux {
  public:
    Tmux() : socket_("kitvu-test-" + std::to_string(::getpid())) {}
    ~Tmux() { run({"kill-server"}); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

    ProcessResult run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"/usr/bin/env", "LC_ALL=C.UTF-8", "tmux", "-u", "-f",
                                             "/dev/null", "-L", socket_});
        return runProcess(arguments);
    }

    // The pane's lines as text.
    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        std::istringstream text(run({"capture-pane", "-p", "-t", "kitvu"}).out);
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Waits until some line of the pane holds `text`.
    bool waitFor(const std::string& text, double seconds = 10.0) const {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < until) {
            for (const std::string& line : lines()) {
                if (line.find(text) != std::string::npos) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

  private:
    std::string socket_;
};

std::string line(const std::vector<std::string>& lines, std::size_t row) {
    return row <= lines.size() ? lines[row - 1] : std::string{};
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
    EXPECT_EQ(line(screen, 23).rfind(" use \u2190 \u2192 \u2191 \u2193, <ESC> and <ENTER>", 0), 0u);
    EXPECT_NE(line(screen, 25).find("(^A - ^Z):"), std::string::npos);
    EXPECT_NE(line(screen, 25).find("SYMBOL(\u2191 \u2193): +  SAVE TO: temp.txt"),
              std::string::npos);
    EXPECT_EQ(line(screen, 28),
              " a b c d e f g h i j k l m n o p q r s t u v w x y z A B C D E F G H I J K L M");
    // The line above the status row and the blinking box are blocks.
    EXPECT_NE(line(screen, 24).find("\u2580\u2580\u2580"), std::string::npos);

    tmux.run({"send-keys", "-t", "kitvu", "c"});  // pick: the preview fills with the symbol
    ASSERT_TRUE(tmux.waitFor("+++"));
    tmux.run({"send-keys", "-t", "kitvu", "Escape"});
    ASSERT_TRUE(tmux.waitFor("program ended"));
    const std::vector<std::string> after = tmux.lines();
    for (const std::string& text : after) {
        EXPECT_EQ(text.find("SAVE TO"), std::string::npos) << "the program's screen stayed";
    }
    EXPECT_EQ(
        tmux.run({"display-message", "-p", "-t", "kitvu", "#{alternate_on}#{cursor_flag}"}).out,
        "01\n");
    EXPECT_TRUE(fileExists("TEMP.TXT"));
}

}  // namespace
}  // namespace kitvu::test
