/*
 * Wraps another SystemFiles and answers small positioned reads from memory, keeping at most one
 * block per handle. A read that misses refills that handle's block through the wrapped object and
 * is then copied out of it. Calls that may change a file's bytes, or what a name or handle refers
 * to, first empty the shared block map; the rest are passed straight on.
 */
#include "platform/posix/read_ahead_files.h"

#include <cstring>

namespace kitvu {

long long ReadAheadFiles::readAt(int handle, void* buffer, std::size_t count, std::int64_t offset) {
    // Past this check count is at least 1, so an empty block can never satisfy a read.
    if (count == 0 || count > blockSize || offset < 0) {
        return system_.readAt(handle, buffer, count, offset);
    }
    // The end is exclusive: a block at 16384 with 100 bytes holds 2 bytes at 16482 but not at
    // 16483.
    const auto holds = [&](const Block& block) {
        return offset >= block.start &&
               offset + static_cast<std::int64_t>(count) <=
                   block.start + static_cast<std::int64_t>(block.bytes.size());
    };
    Block& block = blocks_[handle];
    // A handle's first read always lands here, since its new block is empty. Offset 40000 gives
    // 40000 / 16384 = 2, so the block starts at 32768.
    if (!holds(block)) {
        // The block around the read, on a boundary of its size, so that the glyphs near each
        // other share one: the strip's rows lie together, the screen's few others far apart.
        block.start =
            offset / static_cast<std::int64_t>(blockSize) * static_cast<std::int64_t>(blockSize);
        block.bytes.resize(blockSize);
        const long long got = system_.readAt(handle, block.bytes.data(), blockSize, block.start);
        // Cut to what arrived, so stale or zero filler is never served; an error leaves the block
        // empty and the next read tries again.
        block.bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        if (!holds(block)) {
            // The end of the file, or a read that failed: the system answers it itself.
            return system_.readAt(handle, buffer, count, offset);
        }
    }
    std::memcpy(buffer, block.bytes.data() + (offset - block.start), count);
    return static_cast<long long>(count);
}

// Needs no forget(): close() has already dropped the blocks, so a reused handle number starts
// without one.
int ReadAheadFiles::open(const std::string& path, OpenAccess access) {
    return system_.open(path, access);
}

int ReadAheadFiles::create(const std::string& path) {
    forget();
    return system_.create(path);
}

long long ReadAheadFiles::writeAt(int handle, const void* buffer, std::size_t count,
                                  std::int64_t offset) {
    // Clears the blocks of all handles, because another handle may be open on the same file.
    forget();
    return system_.writeAt(handle, buffer, count, offset);
}

int ReadAheadFiles::unlink(const std::string& path) {
    forget();
    return system_.unlink(path);
}

int ReadAheadFiles::status(const std::string& path, FileStatus& out) {
    return system_.status(path, out);
}

int ReadAheadFiles::close(int handle) {
    // The system may give this number to a different file next, which an old block would then
    // answer for.
    forget();
    return system_.close(handle);
}

int ReadAheadFiles::truncate(int handle, std::int64_t length) {
    forget();
    return system_.truncate(handle, length);
}

int ReadAheadFiles::rename(const std::string& from, const std::string& to) {
    forget();
    return system_.rename(from, to);
}

int ReadAheadFiles::sync(int handle) {
    return system_.sync(handle);
}

std::string ReadAheadFiles::currentDirectory() {
    return system_.currentDirectory();
}

int ReadAheadFiles::statusOf(int handle, FileStatus& out) {
    return system_.statusOf(handle, out);
}

int ReadAheadFiles::openInPlace(const std::string& path) {
    forget();
    return system_.openInPlace(path);
}

// Forwarded, because the inherited default would call create() and lose the removal on a signal.
int ReadAheadFiles::createTemporary(const std::string& path) {
    forget();
    return system_.createTemporary(path);
}

int ReadAheadFiles::takeModeAndOwner(int handle, const FileStatus& like) {
    return system_.takeModeAndOwner(handle, like);
}

int ReadAheadFiles::reserve(int handle, std::int64_t length) {
    forget();
    return system_.reserve(handle, length);
}

void ReadAheadFiles::holdEndingSignals(bool hold) {
    system_.holdEndingSignals(hold);
}

int ReadAheadFiles::listFolder(const std::string& folder, std::vector<std::string>& names) {
    return system_.listFolder(folder, names);
}

// The inherited default looks only at the write bits; forwarding keeps the wrapped object's own
// answer.
int ReadAheadFiles::mayWrite(const std::string& path) {
    return system_.mayWrite(path);
}

int ReadAheadFiles::linkTarget(const std::string& path, std::string& target) {
    return system_.linkTarget(path, target);
}

void ReadAheadFiles::keepOnSignal(const std::string& path, const std::string& note) {
    system_.keepOnSignal(path, note);
}

int ReadAheadFiles::processId() {
    return system_.processId();
}

bool ReadAheadFiles::processRunning(int id) {
    return system_.processRunning(id);
}

}  // namespace kitvu
