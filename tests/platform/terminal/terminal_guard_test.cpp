#include "platform/terminal/terminal_guard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "harness/pty_session.h"
#include "harness/vterm_screen.h"

namespace kitvu {
namespace {

using test::PtyChild;
using test::reportLine;

constexpr char enter[] = "\x1b[?1049h\x1b[?25l";
constexpr char leave[] = "\x1b[?25h\x1b[?1049l";

// Every signal whose default action ends the process and that a process can catch.
std::vector<int> endingSignals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        signals.push_back(signal);
    }
    return signals;
}

// The child's side: every signal at its default (as the program starts; the sanitizers' own
// crash handlers are not what is tested here), the terminal engaged, "engaged" reported, then
// `rest` until a signal ends it.
int engageThen(int report, void (*rest)(int terminal)) {
    for (int signal = 1; signal < NSIG; ++signal) {
        std::signal(signal, SIG_DFL);
    }
    const int terminal = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    TerminalGuard guard;
    if (terminal < 0 || !guard.engage(terminal, enter, leave)) {
        return 3;
    }
    reportLine(report, "engaged");
    rest(terminal);
    return 5;
}

void waitForSignals(int) {
    for (;;) {
        ::pause();
    }
}

// Floods the terminal until a write blocks, as on a terminal that has stopped reading. One
// byte at a time, so that no room at all is left.
void floodTheTerminal(int terminal) {
    for (;;) {
        [[maybe_unused]] const ssize_t ignored = ::write(terminal, "x", 1);
    }
}

std::string nameOf(int signal) {
    const char* name = ::sigabbrev_np(signal);
    return name != nullptr ? std::string("SIG") + name
                           : "SIGRTMIN+" + std::to_string(signal - SIGRTMIN);
}

bool isRaw(const termios& modes) {
    return !(modes.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(modes.c_oflag & OPOST);
}

bool modesPutBack(const PtyChild& child) {
    const termios now = child.modes();
    const termios cooked = test::cookedModes();
    return now.c_lflag == cooked.c_lflag && now.c_iflag == cooked.c_iflag &&
           now.c_oflag == cooked.c_oflag;
}

// The leave bytes reached the terminal: the screen of the shell is back, with its cursor.
bool screenPutBack(const PtyChild& child) {
    test::VirtualTerminal terminal(30, 80);
    terminal.feed(child.output());
    return terminal.cursorVisible && !terminal.altScreen;
}

bool endedBy(int status, int signal) {
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

// The child's wait status once it ended, without reading its terminal; -1 after the timeout.
int waitWithoutReading(PtyChild& child, double timeout) {
    const double until = test::secondsNow() + timeout;
    while (test::secondsNow() < until) {
        int status = 0;
        if (::waitpid(child.pid(), &status, WNOHANG) == child.pid()) {
            return status;
        }
        ::usleep(1000);
    }
    return -1;
}

TEST(TerminalGuard, EverySignalThatEndsTheProcessPutsTheTerminalBackFirst) {
    for (const int signal : endingSignals()) {
        SCOPED_TRACE(nameOf(signal));
        PtyChild child([](int report) { return engageThen(report, waitForSignals); });
        ASSERT_EQ(child.nextReport(), "engaged");
        ASSERT_TRUE(isRaw(child.modes()));

        child.signal(signal);

        EXPECT_TRUE(endedBy(child.waitForExit(), signal));
        EXPECT_TRUE(modesPutBack(child));
        EXPECT_TRUE(screenPutBack(child));
    }
}

TEST(TerminalGuard, TwoEndingSignalsMicrosecondsApartStillPutTheTerminalBack) {
    constexpr int runs = 100;
    int restored = 0;
    for (int run = 0; run < runs; ++run) {
        PtyChild child([](int report) { return engageThen(report, waitForSignals); });
        ASSERT_EQ(child.nextReport(), "engaged");
        // 0 to 80 microseconds apart, where the second lands inside the first's restore.
        const double gap = (run % 17) * 5e-6;
        child.signal(SIGTERM);
        for (const double until = test::secondsNow() + gap; test::secondsNow() < until;) {
        }
        child.signal(run % 2 == 0 ? SIGINT : SIGHUP);
        const int status = child.waitForExit();
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        if (modesPutBack(child) && screenPutBack(child)) {
            ++restored;
        }
    }
    EXPECT_EQ(restored, runs);
}

TEST(TerminalGuard, ATerminalThatStoppedReadingNeitherHoldsOffTheEndNorKeepsItsRawModes) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(nameOf(signal));
        PtyChild child([](int report) { return engageThen(report, floodTheTerminal); });
        ASSERT_EQ(child.nextReport(), "engaged");
        ::usleep(200000);  // the terminal's buffer fills, and the child's write blocks

        const double sent = test::secondsNow();
        child.signal(signal);
        const int status = waitWithoutReading(child, 5.0);

        EXPECT_TRUE(endedBy(status, signal)) << status;
        EXPECT_LT(test::secondsNow() - sent, 2.0);
        EXPECT_TRUE(modesPutBack(child));
    }
}

TEST(TerminalGuard, ATerminalThatOnlyReadsSlowlyStillGetsTheLeaveBytes) {
    PtyChild child([](int report) { return engageThen(report, floodTheTerminal); });
    ASSERT_EQ(child.nextReport(), "engaged");
    ::usleep(200000);

    child.signal(SIGTERM);
    ::usleep(50000);  // well inside the time the restore waits for room
    const int status = child.waitForExit();

    EXPECT_TRUE(endedBy(status, SIGTERM)) << status;
    EXPECT_TRUE(modesPutBack(child));
    const std::string& output = child.output();
    EXPECT_EQ(output.substr(output.size() - (sizeof leave - 1)), leave);
}

}  // namespace
}  // namespace kitvu
