#include "platform/posix/posix_system_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/posix/file_checks.h"
#include "platform/posix/removal_on_signal.h"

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

void fill(const struct stat& info, FileStatus& out) {
    out.isDirectory = S_ISDIR(info.st_mode);
    out.isRegular = S_ISREG(info.st_mode);
    out.writable = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    out.device = static_cast<std::uint64_t>(info.st_dev);
    out.inode = static_cast<std::uint64_t>(info.st_ino);
    out.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
    out.owner = static_cast<std::uint32_t>(info.st_uid);
    out.group = static_cast<std::uint32_t>(info.st_gid);
    out.links = static_cast<std::uint64_t>(info.st_nlink);
    out.size = static_cast<std::int64_t>(info.st_size);
}

// write(2) to a FIFO or a device that cannot be positioned. A reader that went away gives
// EPIPE, not a SIGPIPE that would end the program: the signal is held off for the call and a
// pending one taken back.
long long writeUnpositioned(int handle, const void* buffer, std::size_t count) {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const bool alreadyPending = sigismember(&pendingBefore, SIGPIPE) == 1;
    ssize_t put;
    do {
        put = ::write(handle, buffer, count);
    } while (put < 0 && errno == EINTR);
    const int error = errno;
    if (put < 0 && error == EPIPE && !alreadyPending) {
        const timespec none{0, 0};
        ::sigtimedwait(&pipeOnly, nullptr, &none);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return put < 0 ? -error : put;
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
    if (put < 0 && errno == ESPIPE) {
        // A FIFO or a terminal written in place: its bytes go out in order.
        return writeUnpositioned(handle, buffer, count);
    }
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
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return -errno;
    }
    // Dropped only now: a signal just before leaves no file behind, and one after finds
    // nothing of the name to remove (the name holds the process id: no one else makes it).
    removalOnSignal::drop(from);
    return 0;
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
    const int result = ::unlink(path.c_str()) == 0 ? 0 : -errno;
    removalOnSignal::drop(path);
    return result;
}

int PosixSystemFiles::status(const std::string& path, FileStatus& out) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return -errno;
    }
    fill(info, out);
    return 0;
}

int PosixSystemFiles::statusOf(int handle, FileStatus& out) {
    struct stat info {};
    if (::fstat(handle, &info) != 0) {
        return -errno;
    }
    fill(info, out);
    return 0;
}

int PosixSystemFiles::openInPlace(const std::string& path) {
    int handle;
    do {
        handle = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        return -errno;
    }
    struct stat info {};
    if (::fstat(handle, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(handle);
        return -error;
    }
    // Opened without waiting; written as the program always wrote, waiting for room.
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags >= 0) {
        ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK);
    }
    return handle;
}

int PosixSystemFiles::createTemporary(const std::string& path) {
    // Held before the file exists, so that no signal finds it made and not yet held.
    const bool held = removalOnSignal::hold(path);
    const int handle = create(path);
    if (handle < 0 && held) {
        removalOnSignal::drop(path);
    }
    return handle;
}

int PosixSystemFiles::takeModeAndOwner(int handle, const FileStatus& like) {
    // The owner first: a change of owner clears the set-id bits that the mode then puts back.
    // Only root may give a file away, and a member of a group give it that group; what the
    // system does not permit is no error: the file is then this user's own.
    if (::fchown(handle, static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group)) != 0) {
        if (errno != EPERM ||
            (::fchown(handle, static_cast<uid_t>(-1), static_cast<gid_t>(like.group)) != 0 &&
             errno != EPERM)) {
            return -errno;
        }
    }
    return ::fchmod(handle, static_cast<mode_t>(like.mode)) == 0 ? 0 : -errno;
}

int PosixSystemFiles::reserve(int handle, std::int64_t length) {
    const int result = ::posix_fallocate(handle, 0, static_cast<off_t>(length));
    // A file system that cannot reserve (some special ones) is written without.
    return result == 0 || result == EOPNOTSUPP || result == EINVAL ? 0 : -result;
}

void PosixSystemFiles::holdEndingSignals(bool hold) {
    // Everything but the faults of the process itself, which cannot wait.
    sigset_t signals;
    sigfillset(&signals);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
        sigdelset(&signals, fault);
    }
    if (hold && !holding_) {
        holding_ = ::pthread_sigmask(SIG_BLOCK, &signals, &beforeHold_) == 0;
    } else if (!hold && holding_) {
        ::pthread_sigmask(SIG_SETMASK, &beforeHold_, nullptr);
        holding_ = false;
    }
}

int PosixSystemFiles::listFolder(const std::string& folder, std::vector<std::string>& names) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return -errno;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(directory);
    return 0;
}

int PosixSystemFiles::mayWrite(const std::string& path) {
    return fileChecks::mayWrite(path);
}

int PosixSystemFiles::linkTarget(const std::string& path, std::string& target) {
    return fileChecks::linkTarget(path, target);
}

void PosixSystemFiles::keepOnSignal(const std::string& path, const std::string& note) {
    if (note.empty()) {
        removalOnSignal::drop(path);
    } else {
        removalOnSignal::keep(path, note);
    }
}

int PosixSystemFiles::processId() {
    return static_cast<int>(::getpid());
}

bool PosixSystemFiles::processRunning(int id) {
    // EPERM: it runs, as someone else.
    return id > 0 && (::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM);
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
