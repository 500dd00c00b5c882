/*
 * Keeps a file system in two maps: full paths to shared nodes, and handle numbers to the same
 * nodes. Calls by path look in the first; open and create also add an entry to the second, and
 * from then on reading, writing, truncating and statusOf go through the handle without looking at
 * the path again. As both maps hold shared pointers, a node lives as long as a name or a handle
 * refers to it. Failures come back as negative errno values.
 */
#include "support/memory_files.h"

#include <cstring>

namespace kitvu::test {

namespace {

// Cuts at the last slash: "/home/dos" gives "/home", while "/home", a bare name and "/" itself all
// give "/". The root is thus its own parent, which callers that climb or list have to allow for.
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

MemoryFiles::MemoryFiles(std::string currentDirectory)
    : currentDirectory_(std::move(currentDirectory)) {
    // The root goes in first, so that top-level paths find their parent. With the default
    // directory the root takes inode 1, /home 2 and /home/dos 3.
    nodes_["/"] = newNode(true, true);
    makeFolder(currentDirectory_);
}

void MemoryFiles::makeFolder(const std::string& path, bool writable) {
    // Missing parents are made by recursion and are writable whatever `writable` says, as it
    // applies to the last folder alone. A folder that exists already gets a fresh node, while the
    // entries below it stay, being keyed by their own paths.
    if (path != "/" && nodes_.count(parentOf(path)) == 0) {
        makeFolder(parentOf(path));
    }
    nodes_[path] = newNode(true, writable);
}

std::shared_ptr<MemoryFiles::Node> MemoryFiles::newNode(bool isFolder, bool writable,
                                                        std::string bytes) {
    return std::make_shared<Node>(Node{isFolder, writable, std::move(bytes), nextInode_++});
}

void MemoryFiles::link(const std::string& existing, const std::string& name) {
    // Both names share one node, so bytes written under one are seen under the other. `at` throws
    // when `existing` is not there.
    nodes_[name] = nodes_.at(existing);
}

void MemoryFiles::describe(const std::shared_ptr<Node>& node, FileStatus& out) const {
    out.isDirectory = node->isFolder;
    out.isRegular = !node->isFolder;
    out.writable = node->writable;
    out.device = 1;
    out.inode = node->inode;
    out.mode = node->writable ? 0644 : 0444;
    // Links are not stored but counted: one for each path that leads to this very node. A file
    // unlinked while open therefore reports 0.
    out.links = 0;
    for (const auto& [path, other] : nodes_) {
        out.links += other == node ? 1 : 0;
    }
    out.size = static_cast<std::int64_t>(node->bytes.size());
}

int MemoryFiles::statusOf(int handle, FileStatus& out) {
    const auto found = handles_.find(handle);
    if (found == handles_.end()) {
        return -EBADF;
    }
    describe(found->second.node, out);
    return 0;
}

int MemoryFiles::listFolder(const std::string& folder, std::vector<std::string>& names) {
    const auto found = nodes_.find(folder);
    if (found == nodes_.end()) {
        return -ENOENT;
    }
    if (!found->second->isFolder) {
        return -ENOTDIR;
    }
    const std::vector<std::string> here = namesIn(folder);
    // The names are added after whatever the caller's vector already holds.
    names.insert(names.end(), here.begin(), here.end());
    return 0;
}

void MemoryFiles::put(const std::string& path, std::string bytes, bool writable) {
    if (nodes_.count(parentOf(path)) == 0) {
        makeFolder(parentOf(path));
    }
    // A new node takes the name even if the file exists: open handles and other hard links keep
    // the old node with its old bytes.
    nodes_[path] = newNode(false, writable, std::move(bytes));
}

const std::string* MemoryFiles::contents(const std::string& path) const {
    const auto found = nodes_.find(path);
    // The pointer leads into the node itself, so it shows later writes and must not be used once
    // the node is gone.
    return found == nodes_.end() || found->second->isFolder ? nullptr : &found->second->bytes;
}

std::vector<std::string> MemoryFiles::namesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& [path, node] : nodes_) {
        // Being its own parent, the root would otherwise be listed in itself, under an empty name.
        if (path != "/" && path != folder && parentOf(path) == folder) {
            names.push_back(path.substr(path.rfind('/') + 1));
        }
    }
    return names;
}

std::vector<std::string> MemoryFiles::filePaths() const {
    std::vector<std::string> paths;
    for (const auto& [path, node] : nodes_) {
        if (!node->isFolder) {
            paths.push_back(path);
        }
    }
    return paths;
}

int MemoryFiles::folderOf(const std::string& path) const {
    const auto parent = nodes_.find(parentOf(path));
    if (parent == nodes_.end()) {
        return -ENOENT;
    }
    return parent->second->isFolder ? 0 : -ENOTDIR;
}

int MemoryFiles::open(const std::string& path, OpenAccess access) {
    if (const int folder = folderOf(path); folder < 0) {
        return folder;
    }
    const auto found = nodes_.find(path);
    if (found == nodes_.end()) {
        return -ENOENT;
    }
    if (found->second->isFolder) {
        return -EISDIR;
    }
    // The write bit is looked at only here; later writes are judged by the access kept in the
    // handle.
    if (access != OpenAccess::readOnly && !found->second->writable) {
        return -EACCES;
    }
    handles_[nextHandle_] = {found->second, access};
    // Numbers count up from 3 and are not handed out twice, so a closed handle keeps answering
    // -EBADF.
    return nextHandle_++;
}

int MemoryFiles::create(const std::string& path) {
    if (const int folder = folderOf(path); folder < 0) {
        return folder;
    }
    if (nodes_.count(path) != 0) {
        return -EEXIST;
    }
    // folderOf has shown that the parent exists, so `at` cannot throw here.
    if (!nodes_.at(parentOf(path))->writable) {
        return -EACCES;
    }
    auto node = newNode(false, true);
    nodes_[path] = node;
    handles_[nextHandle_] = {node, OpenAccess::readWrite};
    return nextHandle_++;
}

long long MemoryFiles::readAt(int handle, void* buffer, std::size_t count, std::int64_t offset) {
    const auto found = handles_.find(handle);
    if (found == handles_.end() || found->second.access == OpenAccess::writeOnly) {
        return -EBADF;
    }
    const std::string& bytes = found->second.node->bytes;
    // Reading at or past the end gives 0, the sign of end of file, and keeps the subtraction below
    // from wrapping. With 10 bytes, offset 8 and count 5, 2 bytes are read.
    if (offset >= static_cast<std::int64_t>(bytes.size())) {
        return 0;
    }
    const std::size_t from = static_cast<std::size_t>(offset);
    const std::size_t got = std::min(count, bytes.size() - from);
    std::memcpy(buffer, bytes.data() + from, got);
    return static_cast<long long>(got);
}

long long MemoryFiles::writeAt(int handle, const void* buffer, std::size_t count,
                               std::int64_t offset) {
    const auto found = handles_.find(handle);
    if (found == handles_.end() || found->second.access == OpenAccess::readOnly) {
        return -EBADF;
    }
    // A memory disk as large as a small one: beyond it the disk is full.
    constexpr std::int64_t disk = 1 << 24;
    // The limit applies to the end of each file, not to the sum of them. A write that ends exactly
    // at 16777216 passes; one byte more fails before anything is stored.
    if (offset + static_cast<std::int64_t>(count) > disk) {
        return -ENOSPC;
    }
    std::string& bytes = found->second.node->bytes;
    const std::size_t from = static_cast<std::size_t>(offset);
    // A gap before the written part is filled with zeros: 2 bytes at offset 8 of a 5-byte file
    // make it 10 long, with bytes 5 to 7 zero.
    if (bytes.size() < from + count) {
        bytes.resize(from + count, '\0');
    }
    std::memcpy(bytes.data() + from, buffer, count);
    return static_cast<long long>(count);
}

int MemoryFiles::unlink(const std::string& path) {
    const auto found = nodes_.find(path);
    if (found == nodes_.end()) {
        return folderOf(path) < 0 ? folderOf(path) : -ENOENT;
    }
    if (found->second->isFolder) {
        return -EISDIR;
    }
    // Removing a name changes the folder, so the folder's write bit counts and not the file's.
    if (!nodes_.at(parentOf(path))->writable) {
        return -EACCES;
    }
    nodes_.erase(found);  // open handles keep the bytes, as on POSIX
    return 0;
}

int MemoryFiles::status(const std::string& path, FileStatus& out) {
    if (const int folder = folderOf(path); folder < 0) {
        return folder;
    }
    const auto found = nodes_.find(path);
    if (found == nodes_.end()) {
        return -ENOENT;
    }
    describe(found->second, out);
    return 0;
}

int MemoryFiles::close(int handle) {
    return handles_.erase(handle) == 1 ? 0 : -EBADF;
}

int MemoryFiles::truncate(int handle, std::int64_t length) {
    const auto found = handles_.find(handle);
    if (found == handles_.end() || found->second.access == OpenAccess::readOnly) {
        return -EBADF;
    }
    // Works both ways: a shorter length cuts the bytes, a longer one adds zeros.
    found->second.node->bytes.resize(static_cast<std::size_t>(length), '\0');
    return 0;
}

int MemoryFiles::rename(const std::string& from, const std::string& to) {
    const auto source = nodes_.find(from);
    if (source == nodes_.end()) {
        return -ENOENT;
    }
    if (const int folder = folderOf(to); folder < 0) {
        return folder;
    }
    if (!nodes_.at(parentOf(from))->writable || !nodes_.at(parentOf(to))->writable) {
        return -EACCES;
    }
    const auto target = nodes_.find(to);
    // An existing target is replaced only by an entry of its own kind.
    if (target != nodes_.end() && target->second->isFolder != source->second->isFolder) {
        return target->second->isFolder ? -EISDIR : -ENOTDIR;
    }
    // The pointer is copied out first, since the erase ends `source` and could free the node.
    // Renaming a path to itself merely takes the entry out and puts it back.
    std::shared_ptr<Node> node = source->second;
    nodes_.erase(source);
    nodes_[to] = std::move(node);
    return 0;
}

int MemoryFiles::sync(int handle) {
    return handles_.count(handle) == 1 ? 0 : -EBADF;
}

}  // namespace kitvu::test
