// A save that a signal ends, with the terminal held raw and without: the temporary file goes
// with the process, the old file stays as it was, and the terminal is put back.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "core/file_access.h"
#include "harness/pty_session.h"
#include "platform/terminal/terminal_guard.h"
#include "support/fault_injecting_files.h"

namespace kitvu {
namespace {

using test::FaultyMachine;
using test::FileCall;
using test::PtyChild;

// The child's side: the terminal held raw or not, then a save whose every write takes a
// millisecond; "saving" is reported once its temporary file exists.
int saveSlowly(int report, bool holdTerminal) {
    for (int signal = 1; signal < NSIG; ++signal) {
        std::signal(signal, SIG_DFL);
    }
    TerminalGuard guard;
    const int terminal = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (holdTerminal && (terminal < 0 || !guard.engage(terminal, "\x1b[?25l", "\x1b[?25h"))) {
        return 3;
    }
    FaultyMachine machine;
    bool reported = false;
    machine.files.onCall = [&](FileCall call) {
        if (call != FileCall::writeAt) {
            return;
        }
        if (!reported) {
            test::reportLine(report, "saving");
            reported = true;
        }
        ::usleep(1000);
    };
    openReplacement(machine.program, "TEMP.TXT", 2);
    for (int i = 0; i < 100000; ++i) {
        writeByte(machine.program, 2, '+');
    }
    return 5;
}

int leftovers() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        count += entry.path().filename().string().find(".kitvu") != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST(InterruptedSave, ASignalThatEndsASaveTakesItsTemporaryFileAlong) {
    for (const bool holdTerminal : {true, false}) {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
            SCOPED_TRACE(std::string(::sigabbrev_np(signal)) +
                         (holdTerminal ? ", terminal raw" : ", no terminal held"));
            test::TemporaryFolder folder;
            test::writeFile("TEMP.TXT", "old art");
            PtyChild child([&](int report) { return saveSlowly(report, holdTerminal); });
            ASSERT_EQ(child.nextReport(), "saving");
            ASSERT_EQ(leftovers(), 1);

            child.signal(signal);

            const int status = child.waitForExit();
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
            EXPECT_EQ(leftovers(), 0);
            EXPECT_EQ(test::readFile("TEMP.TXT"), "old art");
            const termios now = child.modes();
            EXPECT_TRUE(now.c_lflag & ICANON);
        }
    }
}

// The child's side: a file with a second name is saved, so that it is rewritten in place, and
// `signal` comes just as the new bytes are to go over the old ones.
int rewriteWithSignal(int signal) {
    for (int number = 1; number < NSIG; ++number) {
        std::signal(number, SIG_DFL);
    }
    FaultyMachine machine;
    constexpr int artLength = 100;
    // The art's writes, then the copy's one, then the new bytes over the old.
    machine.files.onCall = [&](FileCall call) {
        if (call == FileCall::writeAt && machine.files.calls(FileCall::writeAt) == artLength + 1) {
            ::raise(signal);
        }
    };
    openReplacement(machine.program, "TEMP.TXT", 2);
    for (int i = 0; i < artLength; ++i) {
        writeByte(machine.program, 2, '+');
    }
    commitReplacement(machine.program, 2);
    return 5;
}

// A signal that can wait is held off until the file holds the new art and the copy is gone; a
// fault of the process, which cannot wait, leaves the copy and says on standard error where it
// is.
TEST(InterruptedSave, ASignalWhileAFileIsRewrittenInPlaceNeverLeavesTheCopyUnsaid) {
    for (const int signal : {SIGTERM, SIGBUS}) {
        SCOPED_TRACE(::sigabbrev_np(signal));
        test::TemporaryFolder folder;
        test::writeFile("TEMP.TXT", "old art");
        ASSERT_EQ(::link("TEMP.TXT", "OTHER"), 0);
        PtyChild child([&](int) { return rewriteWithSignal(signal); });

        const int status = child.waitForExit();

        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        const std::string copy = ".TEMP.TXT.kitvu-old" + std::to_string(child.pid());
        if (signal == SIGTERM) {
            EXPECT_EQ(test::readFile("TEMP.TXT"), std::string(100, '+'));
            EXPECT_EQ(leftovers(), 0);
        } else {
            EXPECT_EQ(test::readFile(copy), "old art");
            EXPECT_EQ(leftovers(), 1);
            EXPECT_NE(child.output().find("its old bytes are kept in "), std::string::npos);
            EXPECT_NE(child.output().find(copy), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace kitvu
