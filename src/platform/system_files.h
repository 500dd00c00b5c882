// The handful of system calls behind file access, so that tests can inject faults. Every
// call returns a non-negative result on success and minus an errno value (<cerrno>) on failure.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kitvu {

enum class OpenAccess { readWrite, writeOnly, readOnly };

struct FileStatus {
    bool isDirectory = false;
    bool isRegular = false;  // neither a folder nor a FIFO, device or socket
    bool writable = false;   // any write permission bit is set (mayWrite asks for this user)
    // Which file it is: two names lead to one file exactly when both numbers match.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;  // the permission bits, 07777
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint64_t links = 1;  // names the file has (hard links)
    std::int64_t size = 0;    // bytes
};

class SystemFiles {
  public:
    virtual ~SystemFiles() = default;

    // Opens an existing file; never creates one. Returns a handle >= 0.
    virtual int open(const std::string& path, OpenAccess access) = 0;
    // Creates a new empty file with ordinary permissions and opens it for reading and writing.
    // Fails if the name exists in any form, a link included: nothing is ever created or
    // written through a link.
    virtual int create(const std::string& path) = 0;
    virtual long long readAt(int handle, void* buffer, std::size_t count, std::int64_t offset) = 0;
    virtual long long writeAt(int handle, const void* buffer, std::size_t count,
                              std::int64_t offset) = 0;
    virtual int unlink(const std::string& path) = 0;
    virtual int status(const std::string& path, FileStatus& out) = 0;
    virtual int close(int handle) = 0;
    // Cuts an open file to `length` bytes. Without an override the call is unsupported.
    virtual int truncate(int handle, std::int64_t length) {
        (void)handle;
        (void)length;
        return -ENOSYS;
    }
    // Puts the file `from` in the place of `to` in one step: whoever looks sees the old file or
    // the new one, never neither. Without an override the call is unsupported.
    virtual int rename(const std::string& from, const std::string& to) {
        (void)from;
        (void)to;
        return -ENOSYS;
    }
    // Waits until the written bytes of an open file are on the disk; where the disk turns out to
    // be full or broken only now, this is where it is told.
    virtual int sync(int handle) {
        (void)handle;
        return 0;
    }
    // The absolute current directory, without a trailing slash (except "/").
    virtual std::string currentDirectory() = 0;

    // The status of an open file, as status() gives it for a name.
    virtual int statusOf(int handle, FileStatus& out) {
        (void)handle;
        (void)out;
        return -ENOSYS;
    }
    // Opens an existing file that is not a regular file (a FIFO, a device) for writing only, to
    // be written where it is: never waiting, so that a FIFO without a reader fails at once
    // (ENXIO), and writes then go out in order, whether the file can be positioned or not.
    virtual int openInPlace(const std::string& path) {
        (void)path;
        return -ENXIO;
    }
    // Creates a file as create() does that is on its way to take another's place: until it is
    // renamed or unlinked, a signal that ends the process removes it too.
    virtual int createTemporary(const std::string& path) { return create(path); }
    // Gives an open file the permission bits of `like` and, where the system lets this process,
    // its owner and group.
    virtual int takeModeAndOwner(int handle, const FileStatus& like) {
        (void)handle;
        (void)like;
        return 0;
    }
    // Makes sure the disk has room for `length` bytes of the open file, so that writing them
    // cannot find it full. Without an override there is nothing to reserve.
    virtual int reserve(int handle, std::int64_t length) {
        (void)handle;
        (void)length;
        return 0;
    }
    // Holds off (true) or lets through again (false) the signals that would end the process,
    // so that a file rewritten in place is never left half old, half new by one.
    virtual void holdEndingSignals(bool hold) { (void)hold; }
    // The names in a folder, "." and ".." left out.
    virtual int listFolder(const std::string& folder, std::vector<std::string>& names) {
        (void)folder;
        (void)names;
        return -ENOSYS;
    }
    // 0 when this process may write the existing file `path`, as the system judges it for this
    // user (owner, group and mode, a disk mounted read-only), else minus the errno. Without an
    // override, a file with any write bit may be written.
    virtual int mayWrite(const std::string& path) {
        FileStatus looked;
        if (const int result = status(path, looked); result < 0) {
            return result;
        }
        return looked.writable ? 0 : -EACCES;
    }
    // Where `path` is a symbolic link (or a chain of them), the absolute path of the file it
    // leads to, as the system follows it when it opens the name; `target` is left empty for a
    // name that is no link (or nothing at all). A link that leads nowhere gives -ENOENT, a loop
    // -ELOOP. Without an override no name is a link.
    virtual int linkTarget(const std::string& path, std::string& target) {
        (void)path;
        target.clear();
        return 0;
    }
    // A file made by createTemporary that is to outlive the process from now on: a signal that
    // ends the process leaves it and writes `note` (when there is one) to standard error. An
    // empty note stops holding the file at all.
    virtual void keepOnSignal(const std::string& path, const std::string& note) {
        (void)path;
        (void)note;
    }
    // This process's id, and whether a process of that id is running (on this system, as far
    // as this process can tell).
    virtual int processId() { return 1; }
    virtual bool processRunning(int id) { return id == processId(); }
};

}  // namespace kitvu
