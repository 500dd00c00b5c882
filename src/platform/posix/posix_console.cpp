#include "platform/posix/posix_console.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/posix_io.h"

namespace kitvu {

namespace {

// A failure is dropped, since nothing can be reported about a stream that cannot be written.
void writeAll(int fd, std::string_view bytes) {
    posixIo::writeAll(fd, bytes.data(), bytes.size());
}

}  // namespace

PosixConsole::PosixConsole()
    : inputRedirected_(isRedirected(STDIN_FILENO)),
      outputRedirected_(isRedirected(STDOUT_FILENO)) {}

bool PosixConsole::isRedirected(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

void PosixConsole::writeStandardOutput(std::string_view bytes) {
    writeAll(STDOUT_FILENO, bytes);
}

void PosixConsole::writeStandardError(std::string_view bytes) {
    writeAll(STDERR_FILENO, bytes);
}

}  // namespace kitvu
