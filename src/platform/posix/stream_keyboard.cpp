/*
 * Moves bytes from the descriptor into a queue: pollKey takes one from its front and fills it
 * without waiting when empty, while waitForInput may wait but takes nothing.
 */
#include "platform/posix/stream_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "platform/posix/posix_io.h"

namespace kitvu {

void StreamKeyboard::readAvailable(int timeoutMilliseconds) {
    if (ended_) {
        return;
    }
    pollfd entry{fd_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, timeoutMilliseconds);
    if (ready <= 0) {
        return;
    }
    char bytes[256];
    const ssize_t got = ::read(fd_, bytes, sizeof bytes);
    if (got > 0) {
        buffered_.insert(buffered_.end(), bytes, bytes + got);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        // Readiness with zero bytes means the end of the stream; after EINTR or EAGAIN a later
        // call tries again.
        ended_ = true;
    }
}

std::string StreamKeyboard::pollKey() {
    if (buffered_.empty()) {
        readAvailable(0);
    }
    if (buffered_.empty()) {
        return "";
    }
    std::string key(1, buffered_.front());
    buffered_.pop_front();
    return key;
}

void StreamKeyboard::waitForInput(double seconds) {
    if (!buffered_.empty() || ended_) {
        return;
    }
    readAvailable(posixIo::waitMilliseconds(seconds));
}

}  // namespace kitvu
