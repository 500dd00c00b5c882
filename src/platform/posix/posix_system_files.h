// The system files of a POSIX system: open(2), pread(2), pwrite(2), unlink(2), stat(2),
// ftruncate(2), rename(2), fsync(2), fstat(2), fchown(2), fchmod(2), posix_fallocate(3),
// readdir(3), kill(2), faccessat(2) and realpath(3) (file_checks.h). A temporary file is removed by
// a signal that ends the process (removal_on_signal.h) until it is renamed or unlinked.
#pragma once

#include <signal.h>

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
    int statusOf(int handle, FileStatus& out) override;
    int openInPlace(const std::string& path) override;
    int createTemporary(const std::string& path) override;
    int takeModeAndOwner(int handle, const FileStatus& like) override;
    int reserve(int handle, std::int64_t length) override;
    void holdEndingSignals(bool hold) override;
    int listFolder(const std::string& folder, std::vector<std::string>& names) override;
    int mayWrite(const std::string& path) override;
    int linkTarget(const std::string& path, std::string& target) override;
    void keepOnSignal(const std::string& path, const std::string& note) override;
    int processId() override;
    bool processRunning(int id) override;

  private:
    bool holding_ = false;
    sigset_t beforeHold_{};
};

}  // namespace kitvu
