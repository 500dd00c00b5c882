// System files held in memory: a folder tree of regular files and folders with POSIX answers
// (minus errno values), for runs that must touch no disk, such as the fuzzers' whole-program
// runs. Hard links are modelled (one node under several names); symbolic links, devices and
// permissions other than a write bit are not.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_files.h"

namespace kitvu::test {

class MemoryFiles final : public SystemFiles {
  public:
    explicit MemoryFiles(std::string currentDirectory = "/home/dos");

    // Fixtures: a file with its bytes (its folders made as needed), a folder, a write bit.
    void put(const std::string& path, std::string bytes, bool writable = true);
    void makeFolder(const std::string& path, bool writable = true);
    // A second name for the file `existing` (a hard link).
    void link(const std::string& existing, const std::string& name);
    // The bytes of a file; nullptr when there is none of that name.
    const std::string* contents(const std::string& path) const;
    // The names of the files and folders directly in a folder.
    std::vector<std::string> namesIn(const std::string& folder) const;
    // The full paths of every file, in every folder.
    std::vector<std::string> filePaths() const;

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
    std::string currentDirectory() override { return currentDirectory_; }
    int statusOf(int handle, FileStatus& out) override;
    int listFolder(const std::string& folder, std::vector<std::string>& names) override;

  private:
    struct Node {
        bool isFolder = false;
        bool writable = true;
        std::string bytes;
        std::uint64_t inode = 0;
    };
    struct Handle {
        std::shared_ptr<Node> node;
        OpenAccess access;
    };
    // Minus errno when the folder that would hold `path` is missing or no folder.
    int folderOf(const std::string& path) const;
    std::shared_ptr<Node> newNode(bool isFolder, bool writable, std::string bytes = {});
    void describe(const std::shared_ptr<Node>& node, FileStatus& out) const;

    std::string currentDirectory_;
    std::map<std::string, std::shared_ptr<Node>> nodes_;  // by full path; "/" is there
    std::map<int, Handle> handles_;
    int nextHandle_ = 3;
    std::uint64_t nextInode_ = 1;
};

}  // namespace kitvu::test
