/*
 * Owns one read-only mapping and, where asked for, its watch, releasing both on destruction.
 */
#include "platform/posix/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/cut_short_files.h"

namespace kitvu {

std::optional<MappedFile> MappedFile::map(int fd, std::size_t size, std::string& problem) {
    // mmap refuses a length of 0, so an empty file becomes a null range that the destructor leaves
    // alone.
    if (size == 0) {
        return MappedFile(nullptr, 0);
    }
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    return MappedFile(static_cast<const std::uint8_t*>(data), size);
}

void MappedFile::watchForCutting(const std::string& path) {
    // Once watched, a further call takes no second slot.
    watched_ = watched_ || cutShortFiles::watch(data_, size_, path);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(other.data_), size_(other.size_), watched_(other.watched_) {
    // The emptied source then neither unwatches nor unmaps what the new object owns.
    other.data_ = nullptr;
    other.size_ = 0;
    other.watched_ = false;
}

MappedFile::~MappedFile() {
    // Unwatching comes first, while the addresses still belong to this mapping.
    if (watched_) {
        cutShortFiles::unwatch(data_);
    }
    if (data_ != nullptr) {
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
    }
}

}  // namespace kitvu
