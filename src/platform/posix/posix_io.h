// Two small things every POSIX part of the host does alike: writing all of a buffer to a file
// descriptor, and turning a wait in seconds into the milliseconds that poll() and its kin take.
// Header-only and async-signal-safe, so that the terminal's signal handlers can use it too.
#pragma once

#include <limits.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>

namespace kitvu::posixIo {

// What a write does when a non-blocking descriptor is full: wait until it drains, or give up
// (where waiting could hang, as in a signal handler on a stopped terminal).
enum class WhenFull { wait, giveUp };

// After a write that failed: whether to try it again (it was interrupted, or the descriptor
// was full and `whenFull` waits: then once there is room, or 100 ms on).
inline bool retryWrite(int fd, WhenFull whenFull) {
    if (errno == EINTR) {
        return true;
    }
    if (errno == EAGAIN && whenFull == WhenFull::wait) {
        pollfd watch{fd, POLLOUT, 0};
        ::poll(&watch, 1, 100);
        return true;
    }
    return false;
}

// Writes all `length` bytes, retrying after interruptions and partial writes. False when the
// descriptor failed (or was full and `whenFull` gives up) before everything was written.
inline bool writeAll(int fd, const char* bytes, std::size_t length,
                     WhenFull whenFull = WhenFull::giveUp) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (retryWrite(fd, whenFull)) {
                continue;
            }
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// Writes all of `count` pieces, in order, in as few system calls as the descriptor takes them
// (writev), retrying as writeAll does. `pieces` is used up.
inline bool writeAllPieces(int fd, iovec* pieces, int count, WhenFull whenFull = WhenFull::giveUp) {
    while (count > 0) {
        if (pieces->iov_len == 0) {
            ++pieces;
            --count;
            continue;
        }
        const ssize_t written = ::writev(fd, pieces, std::min(count, IOV_MAX));
        if (written < 0) {
            if (retryWrite(fd, whenFull)) {
                continue;
            }
            return false;
        }
        auto left = static_cast<std::size_t>(written);
        while (count > 0 && left >= pieces->iov_len) {
            left -= pieces->iov_len;
            ++pieces;
            --count;
        }
        if (count > 0) {
            pieces->iov_base = static_cast<char*>(pieces->iov_base) + left;
            pieces->iov_len -= left;
        }
    }
    return true;
}

// The milliseconds of a wait of `seconds`: 0 for none, rounded up so that a wait for a deadline
// never wakes just before it and spins, and at most an hour so that the count always fits.
inline int waitMilliseconds(double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    // std::min, not fmin: the program then needs nothing of libm, whose loading was a tenth of
    // its start (seconds is no NaN here).
    return static_cast<int>(std::ceil(std::min(seconds, 3600.0) * 1000.0));
}

}  // namespace kitvu::posixIo
