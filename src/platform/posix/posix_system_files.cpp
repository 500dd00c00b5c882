#include "platform/posix/posix_system_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace kitvu {

namespace {

int accessFlags(OpenAccess access) {
    switch (access) {
        case OpenAccess::readWrite:
            return O_RDWR;
        case OpenAccess::writeOnly:
            return O_WRONLY;
        case OpenAccess::readOnly:
            return O_RDONLY;
    }
    return O_RDONLY;
}

}  // namespace

int PosixSystemFiles::open(const std::string& path, OpenAccess access) {
    // O_NONBLOCK keeps a FIFO of the file's name from hanging the open; it changes nothing
    // for the regular files that are let through below.
    int handle;
    do {
        handle = ::open(path.c_str(), accessFlags(access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        return -errno;
    }
    struct stat info {};
    if (::fstat(handle, &info) != 0) {
        const int error = errno;
        ::close(handle);
        return -error;
    }
    if (!S_ISREG(info.st_mode)) {
        // A directory opens for reading on POSIX and devices open at all; neither is a file
        // this program may hold.
        ::close(handle);
        return S_ISDIR(info.st_mode) ? -EISDIR : -ENXIO;
    }
    return handle;
}

int PosixSystemFiles::create(const std::string& path) {
    int handle;
    do {
        handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                        0666);
    } while (handle < 0 && errno == EINTR);
    return handle < 0 ? -errno : handle;
}

long long PosixSystemFiles::readAt(int handle, void* buffer, std::size_t count,
                                   std::int64_t offset) {
    ssize_t got;
    do {
        got = ::pread(handle, buffer, count, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -errno : got;
}

long long PosixSystemFiles::writeAt(int handle, const void* buffer, std::size_t count,
                                    std::int64_t offset) {
    ssize_t put;
    do {
        put = ::pwrite(handle, buffer, count, static_cast<off_t>(offset));
    } while (put < 0 && errno == EINTR);
    return put < 0 ? -errno : put;
}

int PosixSystemFiles::truncate(int handle, std::int64_t length) {
    int result;
    do {
        result = ::ftruncate(handle, static_cast<off_t>(length));
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : 0;
}

int PosixSystemFiles::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -errno;
}

int PosixSystemFiles::sync(int handle) {
    int result;
    do {
        result = ::fsync(handle);
    } while (result < 0 && errno == EINTR);
    // A file system that cannot sync (some special ones) has nothing to wait for.
    return result < 0 && errno != EINVAL && errno != EROFS ? -errno : 0;
}

int PosixSystemFiles::unlink(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : -errno;
}

int PosixSystemFiles::status(const std::string& path, FileStatus& out) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return -errno;
    }
    out.isDirectory = S_ISDIR(info.st_mode);
    out.writable = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return 0;
}

int PosixSystemFiles::close(int handle) {
    // Linux releases the handle even when close reports EINTR, so it is never retried.
    return ::close(handle) == 0 ? 0 : -errno;
}

std::string PosixSystemFiles::currentDirectory() {
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            return buffer.data();
        }
        if (errno != ERANGE) {
            // The current directory was removed or cannot be reached: no path can be
            // completed from it.
            return "";
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace kitvu
