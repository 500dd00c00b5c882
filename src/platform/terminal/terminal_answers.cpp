/*
 * Sends queries to a terminal and gathers the replies until the parser is complete or time runs
 * out. The background query wraps that exchange: it opens the controlling terminal, has the guard
 * set raw mode, asks, and restores the modes before closing. Running out of time still returns
 * true, so the result is read from the parser's facts.
 */
#include "platform/terminal/terminal_answers.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_io.h"
#include "platform/terminal/terminal_guard.h"

namespace kitvu {

namespace {

double monotonicSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// tcgetsid answers only for the controlling terminal: the output goes where the answer comes
// from.
bool isControllingTerminal(int fd) {
    return ::isatty(fd) != 0 && ::tcgetsid(fd) != -1;
}

}  // namespace

bool askTerminal(int fd, std::string_view questions, double seconds, TerminalProbeParser& parser) {
    if (!posixIo::writeAll(fd, questions.data(), questions.size(), posixIo::WhenFull::wait)) {
        return false;
    }
    // Counted from the end of the write and shared by all rounds: with 0.2 seconds, a partial
    // answer at 0.15 leaves 0.05.
    const double deadline = monotonicSeconds() + seconds;
    char buffer[1024];
    while (!parser.complete()) {
        const double left = deadline - monotonicSeconds();
        if (left <= 0) {
            return true;
        }
        pollfd watch{fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, posixIo::waitMilliseconds(left));
        if (ready < 0 && errno != EINTR) {
            return true;
        }
        // A timeout or an interrupting signal goes back to the deadline check.
        if (ready <= 0) {
            continue;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            parser.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            return false;
        }
    }
    return true;
}

std::optional<TerminalColor> askTerminalBackground(int outputFd, double seconds) {
    if (!isControllingTerminal(outputFd)) {
        return std::nullopt;
    }
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<TerminalColor> background;
    TerminalGuard guard;
    // Empty strings change only the modes, not the screen; fails while a guard already holds a
    // terminal.
    if (guard.engage(fd, "", "")) {
        TerminalProbeParser parser;
        askTerminal(fd, terminalBackgroundQuery(), seconds, parser);
        parser.finish();
        // Must precede the close: the guard restores the modes through this descriptor.
        guard.release();
        background = parser.facts().background;
    }
    ::close(fd);
    return background;
}

}  // namespace kitvu
