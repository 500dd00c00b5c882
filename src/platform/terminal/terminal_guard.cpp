#include "platform/terminal/terminal_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

#include "platform/posix/posix_io.h"
#include "platform/posix/removal_on_signal.h"

namespace kitvu {

namespace {

// Everything a signal handler touches lives here, in fixed storage: handlers may only read
// and write memory and make async-signal-safe calls.
struct GuardedTerminal {
    // free -> engaged -> restoring -> free. Only the one who moves it from engaged to restoring
    // restores; anyone else who wants it restored waits for free, so that no ending can cut a
    // restore short (another thread's signal included).
    std::atomic<int> state{0};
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
static_assert(std::atomic<int>::is_always_lock_free, "the state is used by signal handlers");

constexpr int stateFree = 0;
constexpr int stateEngaged = 1;
constexpr int stateRestoring = 2;

GuardedTerminal guarded;

// Every signal whose default action ends the process, but the two that cannot be caught; the
// real-time signals are added when the handlers are installed (their numbers are not constant).
constexpr int classicEndingSignals[] = {
    SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT, SIGTRAP,
    SIGSYS,  SIGUSR1, SIGUSR2,   SIGPIPE, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#if defined(__linux__)
    SIGIO,   SIGPWR,  SIGSTKFLT,  // Linux's own; elsewhere SIGIO is ignored by default
#endif
};

// How long the leave bytes may take to go out: a terminal that has stopped reading must not
// hold up the end of the program, nor a signal that ends it.
constexpr int restoreBoundMilliseconds = 500;

struct SavedAction {
    int signal;
    struct sigaction action;
    bool installed;
};
SavedAction savedActions[NSIG];

std::terminate_handler previousTerminate = nullptr;
bool atExitRegistered = false;

// Async-signal-safe. Writes what the terminal takes within the bound and gives up on the rest,
// without ever blocking: the terminal's file is made non-blocking for the while.
void writeBounded(int fd, const char* bytes, std::size_t length) {
    const int flags = ::fcntl(fd, F_GETFL);
    const bool madeNonBlocking =
        flags >= 0 && !(flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN) {
            break;
        }
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long spent =
            (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (spent >= restoreBoundMilliseconds) {
            break;
        }
        pollfd room{fd, POLLOUT, 0};
        ::poll(&room, 1, static_cast<int>(restoreBoundMilliseconds - spent));
    }
    if (madeNonBlocking) {
        ::fcntl(fd, F_SETFL, flags);
    }
}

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

// Blocks every signal for its life, so that nothing runs in the middle of a restore or a
// take-over on this thread. Async-signal-safe.
class AllSignalsBlocked {
  public:
    AllSignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~AllSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

  private:
    sigset_t before_;
};

// Async-signal-safe. Writes the leave bytes within the bound and puts the modes back; returns
// once the terminal is restored, also when another thread was restoring it.
void restoreTerminal() {
    const AllSignalsBlocked blocked;
    int expected = stateEngaged;
    if (guarded.state.compare_exchange_strong(expected, stateRestoring)) {
        writeBounded(guarded.fd, guarded.leave, guarded.leaveLength);
        // Now, not after the output drained: a terminal that stopped reading never drains. The
        // bytes already written were processed when they were written.
        ::tcsetattr(guarded.fd, TCSANOW, &guarded.saved);
        guarded.state.store(stateFree);
        return;
    }
    while (guarded.state.load() == stateRestoring) {
        const timespec moment{0, 1000000};
        ::nanosleep(&moment, nullptr);
    }
}

// Async-signal-safe.
void takeOverAgain() {
    const AllSignalsBlocked blocked;
    if (guarded.state.load() == stateRestoring) {
        return;
    }
    // Also when still engaged: after a stop that we did not see (SIGSTOP) the shell may have
    // changed the modes.
    ::tcsetattr(guarded.fd, TCSANOW, &guarded.raw);
    writeBounded(guarded.fd, guarded.enter, guarded.enterLength);
    guarded.state.store(stateEngaged);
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
    // A save in progress leaves no temporary file behind; the terminal is put back first, so
    // that the note on a file it keeps lands on the screen the shell shows.
    restoreTerminal();
    removalOnSignal::removeHeld();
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
    const bool wasEngaged = guarded.state.load() == stateEngaged;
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
    if (wasEngaged && guarded.state.load() == stateFree) {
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
    auto install = [&slot](int signal, void (*handler)(int), bool blockAll) {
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
        // An ending signal holds every other one off until the terminal is back: a second
        // ending signal right after the first must not end the process in the middle of it.
        if (blockAll) {
            sigfillset(&ours.sa_mask);
        } else {
            sigemptyset(&ours.sa_mask);
        }
        ours.sa_flags = SA_RESTART;
        if (::sigaction(signal, &ours, nullptr) == 0) {
            saved.installed = true;
        }
    };
    for (const int signal : classicEndingSignals) {
        install(signal, onEndingSignal, true);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        install(signal, onEndingSignal, true);
    }
    install(SIGWINCH, onNotice, false);
    install(SIGCONT, onNotice, false);
    install(SIGTSTP, onStop, false);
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

// The part of engaging that a signal must not see half done.
bool takeOver(int fd, const termios& saved, const termios& raw, std::string_view enter,
              std::string_view leave) {
    guarded.fd = fd;
    guarded.saved = saved;
    guarded.raw = raw;
    guarded.resized = 0;
    guarded.continued = 0;
    guarded.enterLength = copyInto(guarded.enter, sizeof guarded.enter, enter);
    guarded.leaveLength = copyInto(guarded.leave, sizeof guarded.leave, leave);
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
    guarded.state.store(stateEngaged);
    return true;
}

}  // namespace

bool TerminalGuard::engage(int fd, std::string_view enter, std::string_view leave) {
    if (guarded.state.load() != stateFree || guarded.fd >= 0) {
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
    {
        // Held off until the terminal is raw and known engaged, so that a signal meanwhile
        // finds either nothing to restore or everything.
        const AllSignalsBlocked blocked;
        if (!takeOver(fd, saved, raw, enter, leave)) {
            return false;
        }
    }
    writeAll(fd, guarded.enter, guarded.enterLength);
    return true;
}

void TerminalGuard::setEnterAndLeave(std::string_view enter, std::string_view leave) {
    // Blocked so that a handler never sees half of the new bytes.
    const AllSignalsBlocked blocked;
    guarded.enterLength = copyInto(guarded.enter, sizeof guarded.enter, enter);
    guarded.leaveLength = copyInto(guarded.leave, sizeof guarded.leave, leave);
}

void TerminalGuard::release() {
    if (guarded.fd < 0) {
        return;
    }
    const AllSignalsBlocked blocked;
    if (guarded.state.load() == stateEngaged) {
        restoreTerminal();
        // Answers and keys that came too late are dropped, so that they do not land in the
        // shell.
        ::tcflush(guarded.fd, TCIFLUSH);
    }
    removeHandlers();
    std::set_terminate(previousTerminate);
    previousTerminate = nullptr;
    guarded.fd = -1;
}

bool TerminalGuard::engaged() const {
    return guarded.state.load() == stateEngaged;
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
