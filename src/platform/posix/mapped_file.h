// A file mapped read-only into memory: its bytes are read by the system only where they are
// touched, so a big data file of which a run needs a few glyphs costs a few pages. Font files
// are opened and mapped through font_file.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kitvu {

class MappedFile {
  public:
    // The first `size` bytes of the file open on `fd` (which stays the caller's to close).
    static std::optional<MappedFile> map(int fd, std::size_t size, std::string& problem);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&&) = delete;
    MappedFile(const MappedFile&) = delete;
    ~MappedFile();

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

    // From now until the mapping goes, a read of a page that another program has cut from the
    // file ends the process saying that `path` changed while being read, in place of a SIGBUS
    // (cut_short_files.h).
    void watchForCutting(const std::string& path);

  private:
    MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool watched_ = false;
};

}  // namespace kitvu
