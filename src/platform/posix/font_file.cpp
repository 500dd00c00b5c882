/*
 * Opens a path without blocking, refuses whatever is not a regular file, and maps the rest. The
 * checks are made on the open descriptor, so a name replaced meanwhile cannot change the answer.
 */
#include "platform/posix/font_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kitvu {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

}  // namespace

int openFontFile(const std::string& path, std::string& problem) {
    int fd;
    do {
        // O_NONBLOCK lets the open of a FIFO without a writer return at once, to be refused below;
        // O_NOCTTY keeps a terminal from becoming the controlling one.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        problem = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        problem = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (S_ISDIR(info.st_mode)) {
        problem = std::strerror(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        problem = std::string(kindOf(info.st_mode)) + ", not a font file";
    }
    // Text in `problem` is itself the sign of a refusal here, so it has to be empty on entry.
    if (!problem.empty()) {
        ::close(fd);
        return -1;
    }
    // Non-blocking mode was wanted for the open alone.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

std::optional<MappedFile> mapFontFile(const std::string& path, std::string& problem) {
    const int fd = openFontFile(path, problem);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        problem = std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    std::optional<MappedFile> mapping =
        MappedFile::map(fd, static_cast<std::size_t>(info.st_size), problem);
    ::close(fd);
    if (mapping) {
        // The mapping is returned even where no watch could be set.
        mapping->watchForCutting(path);
    }
    return mapping;
}

}  // namespace kitvu
