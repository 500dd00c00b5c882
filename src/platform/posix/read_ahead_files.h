// The system files of another SystemFiles with the reads of open files served from a block
// read ahead: the strip reads its glyphs two bytes at a time, by design, which would otherwise
// be one system call each (863 of them before the first key). A read is served from the block
// only when the block holds all of it; one that reaches past it (the end of the file, a disk
// that failed there) goes to the system as it is, so every answer and every error is what the
// system would have given. Anything that may change a file (a write, a cut, a close, a rename,
// a new file) forgets every block first. Only a change made by another process while a block
// is held goes unseen.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/system_files.h"

namespace kitvu {

class ReadAheadFiles final : public SystemFiles {
  public:
    // Bytes read at once; reads larger than this go to the system as they are.
    static constexpr std::size_t blockSize = 16 * 1024;

    explicit ReadAheadFiles(SystemFiles& system) : system_(system) {}

    long long readAt(int handle, void* buffer, std::size_t count, std::int64_t offset) override;

    int open(const std::string& path, OpenAccess access) override;
    int create(const std::string& path) override;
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
    struct Block {
        std::int64_t start = 0;
        std::vector<std::uint8_t> bytes;
    };

    void forget() { blocks_.clear(); }

    SystemFiles& system_;
    std::unordered_map<int, Block> blocks_;
};

}  // namespace kitvu
