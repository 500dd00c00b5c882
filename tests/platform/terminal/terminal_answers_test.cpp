// The question for the terminal's background colour, on a pseudo-terminal that plays the
// terminal: its answer is read, a terminal that says nothing costs the timeout and no more,
// and the terminal is asked only where standard output is that terminal.
#include "platform/terminal/terminal_answers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "harness/pty_session.h"

namespace kitvu {
namespace {

using test::PtyChild;
using test::reportLine;

// A child that asks and reports the answer ("none" or "R G B") and how long it took.
int askAndReport(int report) {
    const double started = test::secondsNow();
    const std::optional<TerminalColor> answer = askTerminalBackground(STDOUT_FILENO);
    const double took = test::secondsNow() - started;
    reportLine(report, answer ? std::to_string(answer->red) + " " + std::to_string(answer->green) +
                                    " " + std::to_string(answer->blue)
                              : "none");
    reportLine(report, std::to_string(took));
    return 0;
}

void expectCookedAgain(const PtyChild& child) {
    const termios now = child.modes();
    EXPECT_EQ(now.c_lflag, test::cookedModes().c_lflag);
    EXPECT_EQ(now.c_iflag, test::cookedModes().c_iflag);
}

TEST(TerminalBackground, TheAnswerIsReadAndTheTerminalPutBack) {
    struct Case {
        const char* what;
        const char* answer;
        const char* reported;
    };
    const Case cases[] = {
        {"xterm, ended by ST", "\x1b]11;rgb:ffff/ffff/dddd\x1b\\\x1b[?64;1;22c", "255 255 221"},
        {"ended by BEL", "\x1b]11;rgb:1e1e/1e1e/1e1e\a\x1b[?62c", "30 30 30"},
        {"a terminal that knows no OSC 11: only the fence", "\x1b[?62;22c", "none"},
        {"an answer that makes no sense", "\x1b]11;rgb:zz/00/00\x1b\\\x1b[?62c", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyChild child(askAndReport);
        ASSERT_TRUE(child.waitForOutput("\x1b]11;?\x1b\\\x1b[c"));
        child.type(c.answer);
        EXPECT_EQ(child.nextReport(), c.reported);
        EXPECT_LT(std::stod(child.nextReport()), 2.0);
        EXPECT_EQ(child.waitForExit(), 0);
        expectCookedAgain(child);
    }
}

TEST(TerminalBackground, ATerminalThatNeverAnswersCostsTheTimeoutAndGivesNone) {
    PtyChild child(askAndReport);
    ASSERT_TRUE(child.waitForOutput("\x1b]11;?"));
    EXPECT_EQ(child.nextReport(), "none");
    EXPECT_GE(std::stod(child.nextReport()), terminalBackgroundTimeout - 0.01);
    EXPECT_EQ(child.waitForExit(), 0);
    expectCookedAgain(child);
}

TEST(TerminalBackground, OutputElsewhereAsksNothing) {
    PtyChild child([](int report) {
        const int file = ::open("/dev/null", O_WRONLY);
        reportLine(report, askTerminalBackground(file) ? "answered" : "none");
        return 0;
    });
    EXPECT_EQ(child.nextReport(), "none");
    EXPECT_EQ(child.waitForExit(), 0);
    EXPECT_EQ(child.output().find("\x1b]11"), std::string::npos);
}

}  // namespace
}  // namespace kitvu
