/*
 * Keeps a fixed table of mapped address ranges, each with its message already composed, and a
 * SIGBUS handler that looks the faulting address up in it. watch() fills a slot and unwatch()
 * releases it, both under a spin lock; the handler relies on the atomic `used` flag alone. A fault
 * inside a range ends the process, and one outside is passed on.
 */
#include "platform/posix/cut_short_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "codes/shown_value.h"
#include "platform/posix/removal_on_signal.h"

namespace kitvu::cutShortFiles {

namespace {

// kitvu.fnt, the glyph data, a typeface or two: a few more leave room.
constexpr int watchCapacity = 8;
constexpr std::size_t longestMessage = 4096 + 64;

// The plain fields mean something only while `used` is true, and are written only while it is
// false.
struct Watched {
    std::atomic<bool> used{false};
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    std::size_t length = 0;
    char message[longestMessage] = {};
};
Watched watched[watchCapacity];

// Watching and unwatching take turns (threads open typefaces); the handler takes no turn.
std::atomic_flag changingFlag = ATOMIC_FLAG_INIT;
// A spin lock held for the life of the object, so that two threads cannot claim the same free
// slot.
class Changing {
  public:
    Changing() {
        while (changingFlag.test_and_set()) {
        }
    }
    ~Changing() { changingFlag.clear(); }
    Changing(const Changing&) = delete;
    Changing& operator=(const Changing&) = delete;
};

struct sigaction previous {};
std::atomic<bool> installed{false};

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (const Watched& file : watched) {
        if (file.used.load() && address >= file.begin && address < file.end) {
            removalOnSignal::removeHeld();
            // A write may take only part of the message, so the rest is tried again; an error ends
            // the attempt, and the process exits all the same.
            for (std::size_t done = 0; done < file.length;) {
                const ssize_t n = ::write(STDERR_FILENO, file.message + done, file.length - done);
                if (n <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            ::_exit(1);
        }
    }
    // Not a mapping of ours: what the signal would have done without us.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default action: the faulting access runs again and ends the process as it would have.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(SIGBUS, &fallback, nullptr);
}

// The exchange lets one caller through, so that `previous` is not overwritten with our own
// handler. A failed sigaction resets the flag, and the next watch() tries again.
void install() {
    if (installed.exchange(true)) {
        return;
    }
    struct sigaction ours {};
    ours.sa_sigaction = onBusError;
    sigemptyset(&ours.sa_mask);
    // SA_SIGINFO is what gives the handler the fault address.
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    if (::sigaction(SIGBUS, &ours, &previous) != 0) {
        installed.store(false);
    }
}

}  // namespace

bool watch(const void* begin, std::size_t size, const std::string& path) {
    static constexpr char prefix[] = "kitvu: ";
    static constexpr char reason[] = ": the font changed while being read\n";
    const std::string shown = shownValue(path);
    // Each sizeof counts a closing NUL, hence the two subtractions: 7 + 20 + 36 = 63 bytes for a
    // shown path of 20.
    const std::size_t length = sizeof prefix - 1 + shown.size() + sizeof reason - 1;
    if (begin == nullptr || size == 0 || length >= longestMessage) {
        return false;
    }
    install();
    const Changing changing;
    for (Watched& file : watched) {
        if (file.used.load()) {
            continue;
        }
        // Filled first, then published: the handler reads only slots in use.
        file.begin = reinterpret_cast<std::uintptr_t>(begin);
        file.end = file.begin + size;
        std::memcpy(file.message, prefix, sizeof prefix - 1);
        std::memcpy(file.message + sizeof prefix - 1, shown.data(), shown.size());
        std::memcpy(file.message + sizeof prefix - 1 + shown.size(), reason, sizeof reason - 1);
        file.length = length;
        file.used.store(true);
        return true;
    }
    return false;
}

// Call this before the range is unmapped: the system may give the same addresses to another
// mapping, whose faults would then be reported under the old name.
void unwatch(const void* begin) {
    const Changing changing;
    for (Watched& file : watched) {
        if (file.used.load() && file.begin == reinterpret_cast<std::uintptr_t>(begin)) {
            file.used.store(false);
        }
    }
}

}  // namespace kitvu::cutShortFiles
