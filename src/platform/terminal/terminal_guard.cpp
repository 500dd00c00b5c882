#include "platform/terminal/terminal_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

#include "platform/posix/posix_io.h"

namespace kitvu {

namespace {

// Everything a signal handler touches lives here, in fixed storage: handlers may only read
// and write memory and make async-signal-safe calls.
struct GuardedTerminal {
    volatile sig_atomic_t engaged = 0;
    int fd = -1;
    termios saved{};
    termios raw{};
    char enter[128] = {};
    std::size_t enterLength = 0;
    char leave[128] = {};
    std::size_t leaveLength = 0;
    int wake[2] = {-1, -1};
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
};

GuardedTerminal guarded;

constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGINT,  SIGQUIT, SIGSEGV, SIGBUS,
                                 SIGFPE,  SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int noticedSignals[] = {SIGWINCH, SIGCONT, SIGTSTP};

struct SavedAction {
    int signal;
    struct sigaction action;
    bool installed;
};
SavedAction savedActions[std::size(endingSignals) + std::size(noticedSignals)];

std::terminate_handler previousTerminate = nullptr;
bool atExitRegistered = false;

void writeAll(int fd, const char* bytes, std::size_t length) {
    posixIo::writeAll(fd, bytes, length);
}

void wakeUp() {
    if (guarded.wake[1] >= 0) {
        const char byte = 1;
        const int saved = errno;
        [[maybe_unused]] const ssize_t ignored = ::write(guarded.wake[1], &byte, 1);
        errno = saved;
    }
}

// Async-signal-safe.
void restoreTerminal() {
    if (!guarded.engaged) {
        return;
    }
    guarded.engaged = 0;
    writeAll(guarded.fd, guarded.leave, guarded.leaveLength);
    ::tcsetattr(guarded.fd, TCSANOW, &guarded.saved);
}

// Async-signal-safe.
void takeOverAgain() {
    ::tcsetattr(guarded.fd, TCSANOW, &guarded.raw);
    writeAll(guarded.fd, guarded.enter, guarded.enterLength);
    guarded.engaged = 1;
}

const struct sigaction* previousAction(int signal) {
    for (const SavedAction& saved : savedActions) {
        if (saved.installed && saved.signal == signal) {
            return &saved.action;
        }
    }
    return nullptr;
}

void onEndingSignal(int signal) {
    const int savedErrno = errno;
    restoreTerminal();
    // Let the signal do what it would have done without us: the previous handler, or the
    // default action once this handler returns and the signal is unblocked.
    const struct sigaction* previous = previousAction(signal);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, previous ? previous : &fallback, nullptr);
    ::raise(signal);
    errno = savedErrno;
}

void onStop(int) {
    const int savedErrno = errno;
    const bool wasEngaged = guarded.engaged;
    restoreTerminal();
    struct sigaction stop {};
    struct sigaction ours {};
    stop.sa_handler = SIG_DFL;
    ::sigaction(SIGTSTP, &stop, &ours);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(SIGTSTP);  // the process stops here until it is continued
    ::sigaction(SIGTSTP, &ours, nullptr);
    if (wasEngaged && !guarded.engaged) {
        takeOverAgain();
        guarded.continued = 1;
        wakeUp();
    }
    errno = savedErrno;
}

void onNotice(int signal) {
    const int savedErrno = errno;
    if (signal == SIGWINCH) {
        guarded.resized = 1;
    } else if (signal == SIGCONT && guarded.fd >= 0) {
        // A stop that we did not see (SIGSTOP) may have let the shell change the modes.
        takeOverAgain();
        guarded.continued = 1;
    }
    wakeUp();
    errno = savedErrno;
}

void installHandlers() {
    std::size_t slot = 0;
    auto install = [&slot](int signal, void (*handler)(int)) {
        SavedAction& saved = savedActions[slot++];
        saved.signal = signal;
        saved.installed = false;
        if (::sigaction(signal, nullptr, &saved.action) != 0) {
            return;
        }
        // A signal that the process was told to ignore (nohup) stays ignored.
        if (!(saved.action.sa_flags & SA_SIGINFO) && saved.action.sa_handler == SIG_IGN) {
            return;
        }
        struct sigaction ours {};
        ours.sa_handler = handler;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        if (::sigaction(signal, &ours, nullptr) == 0) {
            saved.installed = true;
        }
    };
    for (const int signal : endingSignals) {
        install(signal, onEndingSignal);
    }
    install(SIGWINCH, onNotice);
    install(SIGCONT, onNotice);
    install(SIGTSTP, onStop);
}

void removeHandlers() {
    for (SavedAction& saved : savedActions) {
        if (saved.installed) {
            ::sigaction(saved.signal, &saved.action, nullptr);
            saved.installed = false;
        }
    }
}

void onTerminate() {
    restoreTerminal();  // first, so that the report of the exception lands on the real screen
    if (previousTerminate) {
        previousTerminate();
    }
    std::abort();
}

void onExit() {
    restoreTerminal();
}

std::size_t copyInto(char* buffer, std::size_t capacity, std::string_view bytes) {
    const std::size_t length = bytes.size() < capacity ? bytes.size() : capacity;
    std::memcpy(buffer, bytes.data(), length);
    return length;
}

}  // namespace

bool TerminalGuard::engage(int fd, std::string_view enter, std::string_view leave) {
    if (guarded.engaged || guarded.fd >= 0) {
        return false;
    }
    termios saved{};
    if (!::isatty(fd) || ::tcgetattr(fd, &saved) != 0) {
        return false;
    }
    termios raw = saved;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    if (guarded.wake[0] < 0 && ::pipe2(guarded.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        guarded.wake[0] = guarded.wake[1] = -1;
    }
    guarded.fd = fd;
    guarded.saved = saved;
    guarded.raw = raw;
    guarded.resized = 0;
    guarded.continued = 0;
    setEnterAndLeave(enter, leave);
    if (!atExitRegistered) {
        atExitRegistered = std::atexit(onExit) == 0;
    }
    previousTerminate = std::set_terminate(onTerminate);
    installHandlers();
    if (::tcsetattr(fd, TCSAFLUSH, &raw) != 0) {
        removeHandlers();
        std::set_terminate(previousTerminate);
        guarded.fd = -1;
        return false;
    }
    guarded.engaged = 1;
    writeAll(fd, guarded.enter, guarded.enterLength);
    return true;
}

void TerminalGuard::setEnterAndLeave(std::string_view enter, std::string_view leave) {
    // Blocked so that a handler never sees half of the new bytes.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    guarded.enterLength = copyInto(guarded.enter, sizeof guarded.enter, enter);
    guarded.leaveLength = copyInto(guarded.leave, sizeof guarded.leave, leave);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void TerminalGuard::release() {
    if (guarded.fd < 0) {
        return;
    }
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    if (guarded.engaged) {
        guarded.engaged = 0;
        writeAll(guarded.fd, guarded.leave, guarded.leaveLength);
        // Draining lets the leave bytes out before the modes change; flushing drops answers
        // and keys that came too late, so that they do not land in the shell.
        ::tcsetattr(guarded.fd, TCSAFLUSH, &guarded.saved);
    }
    removeHandlers();
    std::set_terminate(previousTerminate);
    previousTerminate = nullptr;
    guarded.fd = -1;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool TerminalGuard::engaged() const {
    return guarded.engaged != 0;
}

TerminalGuard::Events TerminalGuard::takeEvents() {
    Events events;
    if (guarded.wake[0] >= 0) {
        char drain[64];
        while (::read(guarded.wake[0], drain, sizeof drain) > 0) {
        }
    }
    events.resized = guarded.resized != 0;
    events.continued = guarded.continued != 0;
    guarded.resized = 0;
    guarded.continued = 0;
    return events;
}

int TerminalGuard::wakeDescriptor() const {
    return guarded.fd >= 0 ? guarded.wake[0] : -1;
}

}  // namespace kitvu
