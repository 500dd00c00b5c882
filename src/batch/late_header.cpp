#include "batch/late_header.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "codes/shown_value.h"
#include "platform/posix/posix_io.h"

namespace kitvu {

namespace {

void sayTemporaryFailure(const std::string& folder, int error) {
    std::cerr << "kitvu: " << shownValue(folder) << ": " << std::strerror(error)
              << " (a temporary file there holds the picture until its size is known)\n";
}

std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

bool LateHeaderOutput::open(bool aside) {
    struct stat info {};
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    // Written over where it stands: a regular file, or a device that seeks (a disk, /dev/null:
    // no copy of the whole picture through a temporary file). A terminal or a pipe does not.
    if (!aside && ::fstat(STDOUT_FILENO, &info) == 0 &&
        (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode)) && flags >= 0 &&
        (flags & O_APPEND) == 0) {
        const off_t at = ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
        if (at >= 0) {
            start_ = at;
            fd_ = STDOUT_FILENO;
            return true;
        }
    }
    folder_ = temporaryFolder();
    const std::string& folder = folder_;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a named one, gone from the folder at once.
        std::string name = folder + "/kitvu-svg-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::unlink(name.c_str());
        }
    }
    if (fd < 0) {
        sayTemporaryFailure(folder, errno);
        return false;
    }
    fd_ = fd;
    kept_ = true;
    return true;
}

LateHeaderOutput::~LateHeaderOutput() {
    if (kept_) {
        ::close(fd_);
    }
}

long long LateHeaderOutput::keptBytes() const {
    struct stat info {};
    return kept_ && ::fstat(fd_, &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

void LateHeaderOutput::sayWriteFailure(int error) const {
    if (kept_) {
        sayTemporaryFailure(folder_, error);
    } else {
        std::cerr << "kitvu: standard output: " << std::strerror(error) << "\n";
    }
}

int LateHeaderOutput::finish(const std::string& header) {
    const ssize_t wrote = ::pwrite(fd_, header.data(), header.size(), static_cast<off_t>(start_));
    if (wrote != static_cast<ssize_t>(header.size())) {
        sayWriteFailure(wrote < 0 ? errno : ENOSPC);
        return 1;
    }
    if (!kept_) {
        return 0;
    }
    off_t at = 0;
    // The kernel copies the file to standard output itself, without a pass through here;
    // where it cannot (an output sendfile does not take), the copy is read and written.
    for (;;) {
        const ssize_t n = ::sendfile(STDOUT_FILENO, fd_, &at, 1 << 30);
        if (n > 0) {
            continue;
        }
        if (n == 0) {
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN) {
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&out, 1, -1);
            continue;
        }
        if (errno == EPIPE) {
            return 0;  // the reader went away: a quiet end
        }
        if (errno == EINVAL || errno == ENOSYS) {
            break;
        }
        std::cerr << "kitvu: standard output: " << std::strerror(errno) << "\n";
        return 1;
    }
    std::vector<char> piece(1 << 20);
    for (;;) {
        const ssize_t n = ::pread(fd_, piece.data(), piece.size(), at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            sayTemporaryFailure(folder_, errno);
            return 1;
        }
        if (n == 0) {
            return 0;
        }
        if (!posixIo::writeAll(STDOUT_FILENO, piece.data(), static_cast<std::size_t>(n),
                               posixIo::WhenFull::wait)) {
            if (errno == EPIPE) {
                return 0;  // the reader went away: a quiet end
            }
            std::cerr << "kitvu: standard output: " << std::strerror(errno) << "\n";
            return 1;
        }
        at += n;
    }
}

}  // namespace kitvu
