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

}  // namespace
}  // namespace kitvu
