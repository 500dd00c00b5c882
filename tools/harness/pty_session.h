// A child process on a pseudo-terminal of its own, for tests of the terminal presenter. The
// test plays the terminal: it reads what the child sends, types, resizes and signals it, and
// hears from the child through a report pipe, one line per event.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace kitvu::test {

inline double secondsNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// For the child's side: one line to the test.
inline void reportLine(int report, const std::string& line) {
    const std::string bytes = line + "\n";
    [[maybe_unused]] const ssize_t ignored = ::write(report, bytes.data(), bytes.size());
}

// The bytes of a key as hexadecimal pairs: "00 48" for Up.
inline std::string hexOf(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
        if (!out.empty()) {
            out += ' ';
        }
        out += pair;
    }
    return out;
}

// The modes of a terminal as a shell leaves them: line editing, echo, signal keys.
inline termios cookedModes() {
    termios modes{};
    cfmakeraw(&modes);
    modes.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
    modes.c_oflag = OPOST | ONLCR;
    modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
    modes.c_cflag = CS8 | CREAD;
    cfsetispeed(&modes, B38400);
    cfsetospeed(&modes, B38400);
    return modes;
}

struct PtySize {
    unsigned short rows = 30;
    unsigned short columns = 80;
    unsigned short pixelWidth = 0;
    unsigned short pixelHeight = 0;
};

class PtyChild {
  public:
    // Runs `body(reportFd)` in a child whose controlling terminal is a new pseudo-terminal;
    // the child exits with what `body` returns. Core dumps are off in the child.
    PtyChild(const std::function<int(int)>& body, PtySize size = {}) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            return;
        }
        termios modes = cookedModes();
        winsize window{size.rows, size.columns, size.pixelWidth, size.pixelHeight};
        pid_ = ::forkpty(&master_, nullptr, &modes, &window);
        if (pid_ == 0) {
            ::close(pipeEnds[0]);
            rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::_exit(body(pipeEnds[1]));
        }
        ::close(pipeEnds[1]);
        report_ = pipeEnds[0];
        if (master_ >= 0) {
            ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        }
        ::fcntl(report_, F_SETFL, ::fcntl(report_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyChild() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (master_ >= 0) {
            ::close(master_);
        }
        if (report_ >= 0) {
            ::close(report_);
        }
    }
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    bool running() const { return pid_ > 0 && master_ >= 0; }
    pid_t pid() const { return pid_; }
    int master() const { return master_; }

    void type(std::string_view bytes) {
        [[maybe_unused]] const ssize_t ignored = ::write(master_, bytes.data(), bytes.size());
    }
    void resize(PtySize size) {
        winsize window{size.rows, size.columns, size.pixelWidth, size.pixelHeight};
        ::ioctl(master_, TIOCSWINSZ, &window);
    }
    void signal(int number) { ::kill(pid_, number); }
    // Hangs the terminal up, as when its window is closed.
    void hangUp() {
        ::close(master_);
        master_ = -1;
        terminalGone_ = true;
    }

    // Everything the child sent to the terminal so far.
    const std::string& output() const { return output_; }
    // Forgets the output seen so far, so that the next waits look only at what comes after.
    void clearOutput() { output_.clear(); }

    // Waits until `text` is in the output, reading all the while.
    bool waitForOutput(std::string_view text, double timeout = 5.0) {
        const double until = secondsNow() + timeout;
        while (output_.find(text) == std::string::npos) {
            if (secondsNow() > until || (!pump(50) && (terminalGone_ || master_ < 0))) {
                return output_.find(text) != std::string::npos;
            }
        }
        return true;
    }

    // The next line the child reported, "" after the timeout.
    std::string nextReport(double timeout = 5.0) {
        const double until = secondsNow() + timeout;
        for (;;) {
            const auto end = reports_.find('\n');
            if (end != std::string::npos) {
                std::string line = reports_.substr(0, end);
                reports_.erase(0, end + 1);
                return line;
            }
            if (secondsNow() > until || (!pump(50) && reportsGone_)) {
                return "";
            }
        }
    }

    // Waits for the child to end, reading its output meanwhile; its wait status, or -1.
    int waitForExit(double timeout = 5.0) {
        const double until = secondsNow() + timeout;
        while (secondsNow() < until) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                while (pump(20)) {
                }
                return status;
            }
            pump(20);
        }
        return -1;
    }

    // Waits for the child to stop (SIGTSTP); true when it did.
    bool waitForStop(double timeout = 5.0) {
        const double until = secondsNow() + timeout;
        while (secondsNow() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(status)) {
                return true;
            }
            pump(20);
        }
        return false;
    }

    // The modes of the child's terminal.
    termios modes() const {
        termios now{};
        ::tcgetattr(master_, &now);
        return now;
    }

    // Reads what is there within `milliseconds`; true when something came.
    bool pump(int milliseconds) {
        pollfd watch[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};  // poll skips a -1
        if (::poll(watch, 2, milliseconds) <= 0) {
            return false;
        }
        bool read = false;
        char buffer[65536];
        if (watch[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got > 0) {
                output_.append(buffer, static_cast<std::size_t>(got));
                read = true;
            } else {
                terminalGone_ = true;
            }
        }
        if (watch[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::read(report_, buffer, sizeof buffer);
            if (got > 0) {
                reports_.append(buffer, static_cast<std::size_t>(got));
                read = true;
            } else {
                reportsGone_ = true;
            }
        }
        if (!read) {
            // Both ends that are gone stay readable: do not come back at once.
            ::poll(nullptr, 0, milliseconds);
        }
        return read;
    }

  private:
    pid_t pid_ = -1;
    int master_ = -1;
    int report_ = -1;
    bool exited_ = false;
    bool terminalGone_ = false;
    bool reportsGone_ = false;
    std::string output_;
    std::string reports_;
};

}  // namespace kitvu::test
