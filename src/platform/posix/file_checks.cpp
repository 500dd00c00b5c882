/*
 * Asks the system about a path and returns 0 or a negated errno, changing nothing on disk.
 */
#include "platform/posix/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kitvu::fileChecks {

int mayWrite(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : -errno;
}

int linkTarget(const std::string& path, std::string& target) {
    target.clear();
    struct stat own {};
    if (::lstat(path.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) {
        return 0;  // no link: what the name holds is looked at as it is
    }
    // O_PATH follows the link without opening the file's contents, so no read permission is needed
    // and a FIFO cannot block.
    const int followed = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (followed < 0) {
        return -errno;
    }
    int result = 0;
    char* real = ::realpath(path.c_str(), nullptr);
    struct stat reached {};
    struct stat named {};
    if (real == nullptr) {
        result = -errno;
    } else if (::fstat(followed, &reached) != 0 || ::stat(real, &named) != 0) {
        result = -errno;
    } else if (reached.st_dev != named.st_dev || reached.st_ino != named.st_ino) {
        result = -EBUSY;  // a link changed while it was followed
    } else {
        target = real;
    }
    // The result already holds its errno, which these calls could change.
    std::free(real);
    ::close(followed);
    return result;
}

}  // namespace kitvu::fileChecks
