// The handful of system calls behind file access, so that tests can inject faults. Every
// call returns a non-negative result on success and minus an errno value (<cerrno>) on failure.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kitvu {

enum class OpenAccess { readWrite, writeOnly, readOnly };

struct FileStatus {
    bool isDirectory = false;
    bool writable = false;  // any write permission bit is set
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
};

}  // namespace kitvu
