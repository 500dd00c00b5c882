/*
 * Maps a regular file read-only and ties the mapping to an object that unmaps it on destruction.
 * Opening checks the file and takes its size before mapping; failures return nullopt with a text
 * in `problem`.
 */
#include "platform/posix/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kitvu {

std::optional<MappedFile> MappedFile::open(const std::string& path, std::string& problem) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    // A mapping outlives its descriptor, so the descriptor is closed whether or not mapping
    // worked.
    std::optional<MappedFile> mapping = map(fd, static_cast<std::size_t>(info.st_size), problem);
    ::close(fd);
    return mapping;
}

std::optional<MappedFile> MappedFile::map(int fd, std::size_t size, std::string& problem) {
    // mmap refuses a length of 0, so an empty file succeeds as a null pointer with no bytes.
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

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
    // The emptied source skips munmap in its destructor, so the pages are released only once.
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) {
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
    }
}

}  // namespace kitvu
