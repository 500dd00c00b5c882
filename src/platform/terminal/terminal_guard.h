// Holds the terminal in raw mode and puts it back as it was found on every way the process can
// end: a normal release, an exit() from anywhere, an uncaught exception, a signal that ends the
// process (SIGTERM, SIGHUP, SIGINT and SIGQUIT from elsewhere, a crash). After restoring it
// lets the signal do what it would have done. A stop (SIGTSTP) restores the terminal first and
// takes it over again on SIGCONT; a continue and a change of the window size are noted for the
// presenter, which redraws. One terminal at a time is guarded.
#pragma once

#include <string>
#include <string_view>

namespace kitvu {

class TerminalGuard {
  public:
    TerminalGuard() = default;
    TerminalGuard(const TerminalGuard&) = delete;
    TerminalGuard& operator=(const TerminalGuard&) = delete;
    ~TerminalGuard() { release(); }

    // Remembers the modes of the terminal on `fd`, switches it to raw mode (no echo, no line
    // editing, no signal keys: Ctrl+C, Ctrl+Z and Ctrl+\ arrive as bytes 3, 26 and 28; no output
    // processing), writes `enter` and installs the handlers. False, with nothing changed, when
    // `fd` is no terminal or another guard is engaged.
    bool engage(int fd, std::string_view enter, std::string_view leave);
    // What restoring writes before the modes are put back; what taking over again writes.
    void setEnterAndLeave(std::string_view enter, std::string_view leave);

    // Writes the leave bytes, puts the modes back and removes the handlers. Safe to call when
    // not engaged and more than once.
    void release();
    bool engaged() const;

    struct Events {
        bool resized = false;    // SIGWINCH
        bool continued = false;  // SIGCONT: the terminal was taken over again and needs a redraw
    };
    // The events since the last call.
    Events takeEvents();
    // Readable while events are waiting: poll it together with the terminal so that a signal
    // wakes a sleeping wait. -1 when not engaged.
    int wakeDescriptor() const;
};

}  // namespace kitvu
