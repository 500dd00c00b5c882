#include "platform/posix/removal_on_signal.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace kitvu::removalOnSignal {

namespace {

// A save holds one name at a time; a few more leave room for whoever nests one.
constexpr int heldCapacity = 4;
constexpr std::size_t longestName = 4096;
constexpr std::size_t longestNote = 8192;

struct HeldName {
    std::atomic<bool> used{false};
    // Kept, not removed: the signal leaves the file and writes the note to standard error.
    bool kept = false;
    std::size_t noteLength = 0;
    char path[longestName] = {};
    char note[longestNote] = {};
};
HeldName held[heldCapacity];
int holding = 0;  // names held, changed only with every signal blocked

// Every signal whose default action ends the process and that can be caught.
constexpr int endingSignals[] = {
    SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGABRT, SIGTRAP,
    SIGSYS,  SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGXFSZ,
};
constexpr std::size_t signalCount = sizeof endingSignals / sizeof endingSignals[0];
struct sigaction previous[signalCount];
bool installed[signalCount] = {};

std::size_t indexOf(int signal) {
    for (std::size_t i = 0; i < signalCount; ++i) {
        if (endingSignals[i] == signal) {
            return i;
        }
    }
    return signalCount;
}

void onEndingSignal(int signal) {
    const int savedErrno = errno;
    removeHeld();
    // Then what the signal would have done without us: the handler that was there before
    // (the terminal guard's, say), or the default action once this handler returns.
    const std::size_t at = indexOf(signal);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, at < signalCount && installed[at] ? &previous[at] : &fallback, nullptr);
    ::raise(signal);
    errno = savedErrno;
}

void install() {
    for (std::size_t i = 0; i < signalCount; ++i) {
        installed[i] = false;
        if (::sigaction(endingSignals[i], nullptr, &previous[i]) != 0) {
            continue;
        }
        // An ignored signal (nohup) ends nothing, so it has nothing to clean up after.
        if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction ours {};
        ours.sa_handler = onEndingSignal;
        sigfillset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        installed[i] = ::sigaction(endingSignals[i], &ours, nullptr) == 0;
    }
}

void uninstall() {
    for (std::size_t i = 0; i < signalCount; ++i) {
        if (installed[i]) {
            ::sigaction(endingSignals[i], &previous[i], nullptr);
            installed[i] = false;
        }
    }
}

class SignalsBlocked {
  public:
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  private:
    sigset_t before_;
};

}  // namespace

bool hold(const std::string& path) {
    if (path.empty() || path.size() >= longestName) {
        return false;
    }
    const SignalsBlocked blocked;
    for (HeldName& name : held) {
        if (!name.used.load()) {
            std::memcpy(name.path, path.c_str(), path.size() + 1);
            name.kept = false;
            name.noteLength = 0;
            name.used.store(true);
            if (holding++ == 0) {
                install();
            }
            return true;
        }
    }
    return false;
}

void drop(const std::string& path) {
    const SignalsBlocked blocked;
    for (HeldName& name : held) {
        if (name.used.load() && path == name.path) {
            name.used.store(false);
            if (--holding == 0) {
                uninstall();
            }
            return;
        }
    }
}

bool keep(const std::string& path, const std::string& note) {
    const SignalsBlocked blocked;
    for (HeldName& name : held) {
        if (name.used.load() && path == name.path) {
            name.noteLength = std::min(note.size(), longestNote);
            std::memcpy(name.note, note.data(), name.noteLength);
            name.kept = true;
            return true;
        }
    }
    return false;
}

void removeHeld() {
    const int savedErrno = errno;
    for (HeldName& name : held) {
        bool used = true;
        // Whoever clears the mark unlinks, so that a name is never removed twice (a later file of
        // that name may be someone else's).
        if (!name.used.compare_exchange_strong(used, false)) {
            continue;
        }
        if (!name.kept) {
            ::unlink(name.path);
            continue;
        }
        for (std::size_t done = 0; done < name.noteLength;) {
            const ssize_t put = ::write(STDERR_FILENO, name.note + done, name.noteLength - done);
            if (put <= 0 && errno != EINTR) {
                break;
            }
            done += put > 0 ? static_cast<std::size_t>(put) : 0;
        }
    }
    errno = savedErrno;
}

}  // namespace kitvu::removalOnSignal
