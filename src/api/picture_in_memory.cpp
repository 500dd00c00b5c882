/*
 * Makes the PNG by way of two unnamed files: the records are written into the first, the encoder
 * reads them there and writes the picture into the second, and its bytes are then read back into a
 * string. Both descriptors are closed on every way out.
 */
#include "api/picture_in_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/posix_io.h"

namespace kitvu {

namespace {

// A file that lives in memory alone: the encoder reads its records from one and writes the
// picture into another, as the command does with its files.
int memoryFile(const char* name) {
#ifdef __EMSCRIPTEN__
    const int fd = ::open(name, O_RDWR | O_CREAT | O_TRUNC, 0600);
    // The name goes at once; the open descriptor still reaches the data.
    if (fd >= 0) {
        ::unlink(name);
    }
    return fd;
#else
    return ::memfd_create(name, MFD_CLOEXEC);
#endif
}

// Owns one descriptor. It cannot be copied, since two owners would close the same number twice.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int fd() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

PictureInMemory encodePicture(const std::string& records, const PicturePngOptions& options) {
    PictureInMemory made;
    const Descriptor in(memoryFile("/kitvu-picture-records"));
    const Descriptor out(memoryFile("/kitvu-picture.png"));
    if (in.fd() < 0 || out.fd() < 0 ||
        !posixIo::writeAll(in.fd(), records.data(), records.size(), posixIo::WhenFull::wait)) {
        made.error = std::strerror(errno);
        return made;
    }
    const PngOutcome outcome =
        writePicturePng(in.fd(), static_cast<long long>(records.size()), options, out.fd());
    if (outcome.kind != PngOutcome::Kind::written) {
        made.error = !outcome.why.empty() ? outcome.why : std::strerror(outcome.error);
        return made;
    }
    const off_t size = ::lseek(out.fd(), 0, SEEK_END);
    made.png.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    std::size_t at = 0;
    while (at < made.png.size()) {
        // pread may give fewer bytes than asked, hence the loop; its explicit offset makes the
        // position that lseek left at the end irrelevant.
        const ssize_t n =
            ::pread(out.fd(), made.png.data() + at, made.png.size() - at, static_cast<off_t>(at));
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            made.error = n < 0 ? std::strerror(errno) : "the picture was cut short";
            // Bytes already read are dropped, so that a set error comes with an empty picture.
            made.png.clear();
            return made;
        }
        at += static_cast<std::size_t>(n);
    }
    return made;
}

}  // namespace kitvu
