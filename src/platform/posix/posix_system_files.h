// The system files of a POSIX system: open(2), pread(2), pwrite(2), unlink(2), stat(2),
// ftruncate(2), rename(2), fsync(2).
#pragma once

#include "platform/system_files.h"

namespace kitvu {

class PosixSystemFiles final : public SystemFiles {
  public:
    int open(const std::string& path, OpenAccess access) override;
    int create(const std::string& path) override;
    long long readAt(int handle, void* buffer, std::size_t count, std::int64_t offset) override;
    long long writeAt(int handle, const void* buffer, std::size_t count,
                      std::int64_t offset) override;
    int unlink(const std::string& path) override;
    int status(const std::string& path, FileStatus& out) override;
    int close(int handle) override;
    int truncate(int handle, std::int64_t length) override;
    int rename(const std::string& from, const std::string& to) override;
    int sync(int handle) override;
    std::string currentDirectory() override;
};

}  // namespace kitvu
