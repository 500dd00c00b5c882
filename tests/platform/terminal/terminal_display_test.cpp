/*
 * Runs a TerminalDisplay in child processes on pseudo-terminals, with the test playing the
 * terminal: it types bytes, answers queries, resizes, sends signals and hangs up. The child sends
 * progress and decoded keys over a separate report channel, so they do not mix with the screen
 * output. A test waits for a report or for expected output before its next step, which keeps the
 * two processes in order. Screen output is either searched for escape sequences or replayed
 * through a virtual terminal, and the line modes are read from the pseudo-terminal itself.
 */
#include "platform/terminal/terminal_display.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness/pty_session.h"
#include "harness/vterm_screen.h"

namespace kitvu {
namespace {

using test::hexOf;
using test::PtyChild;
using test::PtySize;
using test::reportLine;
using test::VirtualTerminal;

const char* modeName(TerminalMode mode) {
    switch (mode) {
        case TerminalMode::kitty:
            return "kitty";
        case TerminalMode::sixel:
            return "sixel";
        case TerminalMode::cells:
            return "cells";
        default:
            return "automatic";
    }
}

// The tests would otherwise depend on the terminal they are started from; an inherited TMUX, for
// one, makes the display choose cells without asking. It is called in the child, so the test's own
// environment stays untouched.
void asPlainTerminal() {
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("TMUX");
}

// The text sits in the top row and the box further down, so a test can tell a redraw of the one
// from a redraw of the other.
DisplaySurface greeting() {
    DisplaySurface surface;
    surface.setScreenMode();
    surface.moveTextCursor(1, 1);
    surface.writeText("Hello");
    surface.drawBox(28, 380, 175, 21, 1);
    return surface;
}

// Reports every key as hexadecimal until "q" comes; 0 then, 4 when the terminal went away.
int reportKeysUntilQ(TerminalDisplay& display, int report) {
    for (;;) {
        display.waitForInput(1.0);
        const std::string key = display.pollKey();
        // An empty key can mean that the second ran out or that an escape sequence is still
        // incomplete. The end of input is looked at only then, so that keys already received are
        // reported first.
        if (key.empty()) {
            if (display.inputEnded()) {
                return 4;
            }
            continue;
        }
        reportLine(report, hexOf(key));
        // The report goes out before the terminal is restored, so the test sees "71" first and has
        // to wait for the exit before it checks the modes.
        if (key == "q") {
            display.restore();
            return 0;
        }
    }
}

// A child that shows a greeting in cell mode and then reports its keys.
int greetAndReportKeys(int report) {
    asPlainTerminal();
    TerminalDisplay display(TerminalMode::cells);
    // The exit codes tell failures apart: 3 for a display that did not start, 4 for a terminal
    // that went away, 0 for an end by "q".
    if (!display.start()) {
        return 3;
    }
    display.present(greeting());
    reportLine(report, "started");
    return reportKeysUntilQ(display, report);
}

bool isRaw(const termios& modes) {
    // All of these flags must be off. Without ISIG, Ctrl+C arrives as byte 03 instead of raising
    // SIGINT; without ICRNL, Enter stays 0D; without OPOST, output bytes pass unchanged.
    return !(modes.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) &&
           !(modes.c_iflag & (ICRNL | IXON)) && !(modes.c_oflag & OPOST);
}

// Checks both halves of the terminal's state: the kernel's line modes and what the escape
// sequences left behind. The whole output is replayed, so it is the final state that counts, not
// whether some restoring sequence was sent. Call it once the child has ended or stopped, or its
// last bytes may be missing.
void expectPutBack(const PtyChild& child) {
    const termios now = child.modes();
    const termios cooked = test::cookedModes();
    EXPECT_EQ(now.c_lflag, cooked.c_lflag);
    EXPECT_EQ(now.c_iflag, cooked.c_iflag);
    EXPECT_EQ(now.c_oflag, cooked.c_oflag);
    VirtualTerminal terminal(30, 80);
    terminal.feed(child.output());
    EXPECT_TRUE(terminal.cursorVisible);
    EXPECT_FALSE(terminal.altScreen);
    EXPECT_FALSE(terminal.mouseReporting);
}

TEST(TerminalDisplay, KeysArriveRawAndDecodedWithoutEchoOrSignals) {
    PtyChild child(greetAndReportKeys);
    ASSERT_EQ(child.nextReport(), "started");
    EXPECT_TRUE(isRaw(child.modes()));
    // Typed bytes on the left, the reported key in hexadecimal on the right. Keys without a
    // character become a zero byte and a PC scan code, so the up arrow gives 00 48. The two UTF-8
    // bytes of é become the single byte 82 of code page 437, and 7F becomes the backspace 08. The
    // plain "q" has to come last because it ends the child.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"\x03", "03"},     {"\x1a", "1A"},      {"\x1c", "1C"},      {"\x7f", "08"},
        {"\r", "0D"},       {"\x1b[A", "00 48"}, {"\x1bOP", "00 3B"}, {"\x1b[24~", "00 86"},
        {"\xc3\xa9", "82"}, {"\x1b", "1B"},      {"\x1bq", "00 10"},  {"q", "71"},
    };
    for (const auto& [bytes, key] : keys) {
        SCOPED_TRACE(hexOf(bytes));
        child.type(bytes);
        // Waiting for each report keeps the entries apart: a lone Esc followed at once by the next
        // bytes could be read as one sequence.
        EXPECT_EQ(child.nextReport(), key);
    }
    const int status = child.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    expectPutBack(child);
    EXPECT_NE(child.output().find("Hello"), std::string::npos);
}

TEST(TerminalDisplay, AnArrowWhoseBytesCome20MillisecondsApartIsTheArrowNotEsc) {
    PtyChild child(greetAndReportKeys);
    ASSERT_EQ(child.nextReport(), "started");
    // The three bytes of the right arrow, sent one by one. If the display gave up on the Esc
    // within 20 milliseconds, the first report would be 1B instead of 00 4D.
    for (const char* part : {"\x1b", "[", "C"}) {
        child.type(part);
        ::usleep(20000);
    }
    EXPECT_EQ(child.nextReport(), "00 4D");
    child.type("q");
    EXPECT_EQ(child.nextReport(), "71");
    EXPECT_EQ(child.waitForExit(), 0);
}

void throwSomething() {
    throw std::runtime_error("nobody catches this");
}
// An exception that reaches the edge of a noexcept function calls std::terminate, which aborts. No
// handler further up, in the harness for example, can catch it first, so the child ends by
// SIGABRT.
void callWithoutExceptions(void (*function)()) noexcept {
    function();
}

TEST(TerminalDisplay, EveryWayOfEndingPutsTheTerminalBack) {
    enum class End { restore, exitCall, uncaught, crash, signal };
    struct Case {
        const char* what;
        End end;
        int signal;  // sent by the test for End::signal; else how the child must end (0: exit 0)
    };
    const std::vector<Case> cases = {
        {"restore", End::restore, 0},
        {"exit() without restore", End::exitCall, 0},
        {"uncaught exception", End::uncaught, SIGABRT},
        // An illegal instruction: a crash that the sanitizers leave to the program's handlers.
        {"crash", End::crash, SIGILL},
        {"SIGTERM", End::signal, SIGTERM},
        {"SIGHUP", End::signal, SIGHUP},
        {"SIGINT from elsewhere", End::signal, SIGINT},
        {"SIGQUIT", End::signal, SIGQUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyChild child([&c](int report) {
            asPlainTerminal();
            TerminalDisplay display(TerminalMode::cells);
            if (!display.start()) {
                return 3;
            }
            display.present(greeting());
            reportLine(report, "started");
            // The child holds the raw terminal until a key comes; without this wait it could be
            // gone before the test has read the modes.
            while (display.pollKey().empty()) {  // the test looks at the modes first
                display.waitForInput(1.0);
            }
            switch (c.end) {
                case End::restore:
                    // The _exit that follows runs neither destructors nor exit handlers, so
                    // restore() alone has to put the terminal back.
                    display.restore();
                    ::_exit(0);
                case End::exitCall:
                    // std::exit runs exit handlers and destroys static objects, but not the local
                    // display, so its destructor cannot be what restores the terminal here.
                    std::exit(0);
                case End::uncaught:
                    callWithoutExceptions(throwSomething);
                    break;
                case End::crash:
                    __builtin_trap();
                case End::signal:
                    // Keeps the display in use until the test's signal ends the process; nothing
                    // in this loop leaves it.
                    for (;;) {
                        display.waitForInput(1.0);
                        display.pollKey();
                    }
            }
            return 5;
        });
        ASSERT_EQ(child.nextReport(), "started");
        ASSERT_TRUE(isRaw(child.modes()));
        // Any key would do: it lets the child go on to the ending under test.
        child.type("g");
        if (c.end == End::signal) {
            child.signal(c.signal);
        }
        const int status = child.waitForExit();
        if (c.signal == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            // The child must die by the signal itself and not exit with a code of its own, so that
            // whoever waits for it sees the true cause.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        }
        expectPutBack(child);
    }
}

// True once the child's terminal modes are raw (or not, as asked), within a few seconds.
bool waitForModes(PtyChild& child, bool raw) {
    const double until = test::secondsNow() + 5.0;
    // The modes change some time after the signal that causes it, so they are read again and again
    // until they match or five seconds have passed.
    while (isRaw(child.modes()) != raw) {
        if (test::secondsNow() > until) {
            return false;
        }
        child.pump(10);
    }
    return true;
}

TEST(TerminalDisplay, AStopPutsTheTerminalBackAndAContinueTakesItOverAndRedraws) {
    // A stop needs job control: the display runs in a process group of its own under a
    // shell-like parent that hands it the terminal, as a shell does.
    PtyChild child([](int report) {
        const pid_t job = ::fork();
        // Both sides call setpgid because either may run first after the fork; the group then
        // exists before the parent hands it the terminal.
        if (job == 0) {
            ::setpgid(0, 0);
            _exit(greetAndReportKeys(report));
        }
        ::setpgid(job, job);
        ::signal(SIGTTOU, SIG_IGN);
        ::tcsetpgrp(STDIN_FILENO, job);
        reportLine(report, "job " + std::to_string(job));
        int status = 0;
        // WUNTRACED makes waitpid return for a stop as well as for an end. After a stop the loop
        // waits again, so the job can be continued and its exit code still becomes that of this
        // process.
        while (::waitpid(job, &status, WUNTRACED) == job) {
            if (WIFSTOPPED(status)) {
                reportLine(report, "stopped");
                continue;
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : 6;
        }
        return 7;
    });
    const std::string job = child.nextReport();
    ASSERT_EQ(job.substr(0, 4), "job ");
    // The display is a grandchild of the test, so its process id comes from the report, after the
    // four characters of "job ".
    const pid_t display = std::stoi(job.substr(4));
    ASSERT_EQ(child.nextReport(), "started");
    ASSERT_TRUE(isRaw(child.modes()));

    ::kill(display, SIGTSTP);
    ASSERT_EQ(child.nextReport(), "stopped");
    // The process is only stopped here, not ended, so the terminal must have been restored before
    // the stop took effect.
    expectPutBack(child);

    // From here on the output holds only what is sent after the continue, so a "Hello" found in it
    // comes from a redraw.
    child.clearOutput();
    ::kill(display, SIGCONT);
    EXPECT_TRUE(waitForModes(child, true));
    EXPECT_TRUE(child.waitForOutput("Hello"));
    // This screen starts blank and gets only the new output. The alternate screen and the hidden
    // cursor therefore prove that both were asked for again, not left over from the start.
    VirtualTerminal terminal(30, 80);
    terminal.feed(child.output());
    EXPECT_TRUE(terminal.altScreen);
    EXPECT_FALSE(terminal.cursorVisible);
    EXPECT_EQ(terminal.character(1, 1), U'H');

    child.type("q");
    EXPECT_EQ(child.nextReport(), "71");
    const int status = child.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TerminalDisplay, AResizeRedrawsTheWholeScreen) {
    PtyChild child(greetAndReportKeys);
    ASSERT_EQ(child.nextReport(), "started");
    ASSERT_TRUE(child.waitForOutput("Hello"));
    // Drops the first drawing, which has the same text, so that the next "Hello" can only come
    // from the resize.
    child.clearOutput();
    child.resize({40, 100});
    EXPECT_TRUE(child.waitForOutput("Hello"));
    // The clear-screen sequence shows that the whole screen was drawn again and not just the rows
    // that differ.
    EXPECT_NE(child.output().find("\x1b[2J"), std::string::npos);
    child.type("q");
    EXPECT_EQ(child.nextReport(), "71");
    EXPECT_EQ(child.waitForExit(), 0);
}

TEST(TerminalDisplay, SendsAFrameInOneWriteAndABlinkAsAFewRows) {
    PtyChild child([](int report) {
        asPlainTerminal();
        TerminalDisplay display(TerminalMode::cells);
        if (!display.start()) {
            return 3;
        }
        DisplaySurface surface = greeting();
        display.present(surface);
        reportLine(report, "started");
        display.waitForInput(5.0);  // the test says when
        display.pollKey();
        // The same box with a last argument of 0 instead of 1: one blink, which changes the rows
        // around the box and nothing else.
        surface.drawBox(28, 380, 175, 21, 0);
        display.present(surface);
        display.present(surface);  // unchanged: nothing to send
        reportLine(report, "blinked");
        return reportKeysUntilQ(display, report);
    });
    ASSERT_EQ(child.nextReport(), "started");
    ASSERT_TRUE(child.waitForOutput("Hello"));
    child.clearOutput();
    child.type("x");
    ASSERT_EQ(child.nextReport(), "blinked");
    // Collects until nothing more arrives for 100 milliseconds, so that the size limits below see
    // the whole update.
    while (child.pump(100)) {
    }
    const std::string blink = child.output();
    EXPECT_GT(blink.size(), 0u);
    EXPECT_LT(blink.size(), 2048u);
    EXPECT_NE(blink.find("\x1b[25;1H"), std::string::npos);  // the reverse video inside the box
    // The cursor is never sent to the top row, so the unchanged greeting was not drawn again.
    EXPECT_EQ(blink.find("\x1b[1;1H"), std::string::npos);
    child.type("q");
    EXPECT_EQ(child.nextReport(), "71");
    EXPECT_EQ(child.waitForExit(), 0);
}

struct ProbeCase {
    const char* what;
    // Rows and columns, then the width and height of the window in pixels; zeros stand for a
    // terminal that does not tell its pixels.
    PtySize size;
    const char* answers;  // nullptr: the terminal never answers
    bool insideTmux;
    const char* mode;
};

TEST(TerminalDisplay, TheProbeChoosesHowToShowTheSurface) {
    // Support alone is not enough, the pixels must suffice too. Sixel is announced by the 4 in the
    // device attributes: at 1280 x 960 it is chosen, at 560 x 420, below the 640 x 480 of the
    // surface, the answer is cells. In the case of contradicting sizes, 120 x 40 cells of 1 x 1
    // pixel make 120 x 40 pixels, far from the 100,000 claimed, and cells are chosen although
    // kitty graphics are confirmed.
    const std::vector<ProbeCase> cases = {
        {"kitty", {30, 80, 800, 600}, "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", false, "kitty"},
        {"sixel in a large window",
         {30, 80, 1280, 960},
         "\x1b[?2;0;2000;2000S\x1b[?63;4c",
         false,
         "sixel"},
        {"sixel in a small window", {30, 80, 560, 420}, "\x1b[?63;4c", false, "cells"},
        {"kitty told 1 x 1 pixel cells in a 100,000 pixel window",
         {40, 120, 0, 0},
         "\x1b_Gi=31;OK\x1b\\\x1b[6;1;1t\x1b[4;100000;100000t\x1b[?62;22c",
         false,
         "cells"},
        {"neither", {30, 80, 800, 600}, "\x1b[?62;1;6c", false, "cells"},
        {"inside tmux", {30, 80, 800, 600}, "", true, "cells"},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.what);
        PtyChild child(
            [&c](int report) {
                asPlainTerminal();
                // Has to come after asPlainTerminal, which removes the variable.
                if (c.insideTmux) {
                    ::setenv("TMUX", "kitvu-test,1,0", 1);
                }
                TerminalDisplay display;
                if (!display.start()) {
                    return 3;
                }
                reportLine(report, modeName(display.mode()));
                return reportKeysUntilQ(display, report);
            },
            c.size);
        if (c.insideTmux) {
            EXPECT_EQ(child.nextReport(), c.mode);
            // Inside tmux the choice is made without a query, so there is none to answer and the
            // mode is reported straight away.
            EXPECT_EQ(child.output().find("\x1b[c"), std::string::npos);
        } else {
            // The device attributes request closes the probe. Nearly every terminal answers it, so
            // its reply also tells that no answer to the earlier questions will follow.
            ASSERT_TRUE(child.waitForOutput("\x1b[c"));
            child.type(c.answers);
            EXPECT_EQ(child.nextReport(), c.mode);
        }
        child.type("q");
        EXPECT_EQ(child.nextReport(), "71");
        EXPECT_EQ(child.waitForExit(), 0);
    }
}

TEST(TerminalDisplay, ATerminalThatNeverAnswersGetsCellsAfterHalfASecondAndKeepsItsKeys) {
    PtyChild child([](int report) {
        asPlainTerminal();
        TerminalDisplay display;
        // Measured around start(), since the probe runs inside it and its wait is what the test
        // limits.
        const double started = test::secondsNow();
        if (!display.start()) {
            return 3;
        }
        reportLine(report, modeName(display.mode()));
        reportLine(report, std::to_string(test::secondsNow() - started));
        return reportKeysUntilQ(display, report);
    });
    ASSERT_TRUE(child.waitForOutput("\x1b[c"));
    child.type("x\x1b[A");  // typed while the probe waits: kept, in order
    EXPECT_EQ(child.nextReport(), "cells");
    const double waited = std::stod(child.nextReport());
    // The bounds leave room around the half second: a little less for the clocks, a full second
    // more for a busy machine.
    EXPECT_GE(waited, 0.45);
    EXPECT_LT(waited, 1.5);
    // The typed "x" and the up arrow come out of pollKey after the probe, so the probe did not
    // swallow them as a failed answer.
    EXPECT_EQ(child.nextReport(), "78");
    EXPECT_EQ(child.nextReport(), "00 48");
    child.type("q");
    EXPECT_EQ(child.nextReport(), "71");
    EXPECT_EQ(child.waitForExit(), 0);
}

TEST(TerminalDisplay, GraphicsWithTooFewPixelsShowTheNoticeUntilTheWindowGrows) {
    PtyChild child(
        [](int report) {
            // The notice contains a multiplication sign outside ASCII, so the child also gets a
            // UTF-8 locale, whatever the machine's own is.
            asPlainTerminal();
            ::setenv("LC_ALL", "C.UTF-8", 1);
            TerminalDisplay display(TerminalMode::kitty);
            if (!display.start()) {
                return 3;
            }
            display.present(greeting());
            reportLine(report, "started");
            return reportKeysUntilQ(display, report);
        },
        {30, 80, 400, 300});
    ASSERT_EQ(child.nextReport(), "started");
    // 80 x 30 cells are there: what lacks is pixels, and the notice says so.
    ASSERT_TRUE(
        child.waitForOutput("kitvu needs 640 \u00D7 480 pixels; this terminal has 400 \u00D7 300"));
    EXPECT_EQ(child.output().find("a=T"), std::string::npos);  // no image yet
    child.clearOutput();
    // Still 30 rows of 80 columns; only the pixels grow, from 400 x 300 to 800 x 600, which is
    // enough for the 640 x 480 surface.
    child.resize({30, 80, 800, 600});
    child.signal(SIGWINCH);
    child.type("x");  // wakes the key wait, which sees the resize
    EXPECT_EQ(child.nextReport(), "78");
    // In kitty's graphics protocol a=T sends an image and shows it at once, so this marks the
    // first real picture.
    EXPECT_TRUE(child.waitForOutput("a=T"));
    child.type("q");
    EXPECT_EQ(child.nextReport(), "71");
    EXPECT_EQ(child.waitForExit(), 0);
}

TEST(TerminalDisplay, TheBellIsOneBelByteToTheTerminal) {
    PtyChild child([](int report) {
        asPlainTerminal();
        TerminalDisplay display(TerminalMode::cells);
        if (!display.start()) {
            return 3;
        }
        reportLine(report, "started");
        while (display.pollKey().empty()) {
            display.waitForInput(1.0);
        }
        display.beep();
        reportLine(report, "rang");
        return reportKeysUntilQ(display, report);
    });
    ASSERT_EQ(child.nextReport(), "started");
    // Gives the sequences sent at the start time to arrive before the output is cleared; a late
    // one would spoil the exact comparison below.
    child.pump(50);
    child.clearOutput();
    child.type("b");
    ASSERT_EQ(child.nextReport(), "rang");
    child.pump(50);
    // Compared as a whole: the bell must not bring a redraw or a cursor movement with it.
    EXPECT_EQ(child.output(), "\a");
    child.type("q");
    EXPECT_EQ(child.nextReport(), "71");
    EXPECT_EQ(child.waitForExit(), 0);
}

TEST(TerminalDisplay, InputEndsWhenTheTerminalIsGoneOnceTheKeysAreTaken) {
    PtyChild child([](int report) {
        ::signal(SIGHUP, SIG_IGN);  // live on after the hang-up, as under nohup
        const int status = greetAndReportKeys(report);
        // Code 4 comes from the key loop when the input has ended, so "ended" cannot be confused
        // with a start that failed or with a "q".
        reportLine(report, status == 4 ? "ended" : "status " + std::to_string(status));
        return 0;
    });
    ASSERT_EQ(child.nextReport(), "started");
    // The "a" is complete and is reported at once, while the Esc could still begin a sequence and
    // is held back. The hang-up below is meant to come during that wait.
    child.type("a\x1b");
    EXPECT_EQ(child.nextReport(), "61");
    child.pump(10);
    child.hangUp();
    EXPECT_EQ(child.nextReport(), "1B");  // the Esc still counts once its wait is over
    // The end is reported only after the held Esc, so a caller that stops at inputEnded() has lost
    // no key.
    EXPECT_EQ(child.nextReport(), "ended");
    const int status = child.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TerminalDisplay, WithoutATerminalItCannotStartAndRestoreIsHarmless) {
    const pid_t child = ::fork();
    // Leaving the session must not touch the test program, hence the fork. It is also what lets
    // setsid succeed, since a process that leads its group may not call it.
    if (child == 0) {
        ::setsid();  // no controlling terminal any more
        TerminalDisplay display(TerminalMode::cells);
        const bool reachable = TerminalDisplay::reachable();
        const bool started = display.start();
        // Called twice on a display that never started, so restoring must work with nothing saved
        // and must bear repeating.
        display.restore();
        display.restore();
        // A display without a terminal reports its input as ended from the outset, so a key loop
        // like the one above would finish instead of waiting forever.
        const bool ended = display.inputEnded() && display.pollKey().empty();
        ::_exit(!reachable && !started && ended ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace kitvu
