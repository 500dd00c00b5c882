/*
 * Reads the table directory of a font file with a few positioned reads and looks for the names of
 * the strike tables. For a collection it first finds the chosen face's own directory, then goes on
 * as for a single font. Whatever cannot be read or recognised gives true, so false is returned
 * only after the whole directory was read.
 */
#include "platform/typefaces/strike_tables.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/font_file.h"

namespace kitvu {

namespace {

// Takes five chars because a literal of four letters carries its closing null. "ttcf" gives
// 0x74746366, the same value bigEndian32() reads from those bytes in a file.
constexpr std::uint32_t tag(const char (&name)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

// The casts come before the shifts, as a byte would otherwise be promoted to a signed int and a
// high first byte shifted into its sign.
std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

// Owns the descriptor, hence no copies: two owners would close it twice.
class File {
  public:
    explicit File(const std::string& path) : fd_(openFontFile(path, unopened_)) {}
    ~File() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Exactly `size` bytes at `offset`, or false.
    bool read(std::uint64_t offset, std::uint8_t* into, std::size_t size) const {
        // pread may return fewer bytes than asked, so it is repeated from where it stopped; the
        // end of the file before `size` bytes is a failure. A size of 0 tells only whether the
        // file opened.
        while (fd_ >= 0 && size > 0) {
            const ssize_t n = ::pread(fd_, into, size, static_cast<off_t>(offset));
            if (n <= 0) {
                return false;
            }
            into += n;
            size -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
        return fd_ >= 0;
    }

  private:
    // Must stay declared before fd_: members are initialised in this order, and fd_'s initialiser
    // passes this string to openFontFile().
    std::string unopened_;  // why not, unsaid: FreeType is then asked and says it
    int fd_;
};

}  // namespace

bool mayEmbedStrikes(const std::string& path, int index) {
    const File file(path);
    std::array<std::uint8_t, 12> header{};
    if (!file.read(0, header.data(), header.size())) {
        return true;
    }
    std::uint64_t directory = 0;
    if (bigEndian32(header.data()) == tag("ttcf")) {
        const std::uint32_t faces = bigEndian32(header.data() + 8);
        // The bits above the low 16 do not choose the face: an index of 0x10002 means face 2,
        // whose offset is read at 12 + 4 * 2 = 20.
        const std::uint32_t face = static_cast<std::uint32_t>(index) & 0xFFFF;
        std::array<std::uint8_t, 4> offset{};
        // The second read replaces the collection's header with that of the face, so the checks
        // below serve both kinds of file.
        if (face >= faces || !file.read(12 + 4 * std::uint64_t{face}, offset.data(), 4) ||
            !file.read(bigEndian32(offset.data()), header.data(), header.size())) {
            return true;
        }
        directory = bigEndian32(offset.data());
    }
    const std::uint32_t version = bigEndian32(header.data());
    if (version != 0x00010000 && version != tag("OTTO") && version != tag("true")) {
        return true;  // not a font of tables that FreeType's TrueType or CFF driver reads
    }
    // A 16-bit count: bytes 00 12 mean 18 tables, whose records take 288 bytes. It cannot ask for
    // more than about 1 MiB.
    const std::size_t tables = static_cast<std::size_t>(header[4]) << 8 | header[5];
    std::vector<std::uint8_t> records(16 * tables);
    if (!file.read(directory + 12, records.data(), records.size())) {
        return true;
    }
    for (std::size_t i = 0; i < tables; ++i) {
        const std::uint32_t name = bigEndian32(records.data() + 16 * i);
        if (name == tag("EBLC") || name == tag("CBLC") || name == tag("bloc") ||
            name == tag("sbix")) {
            return true;
        }
    }
    return false;
}

}  // namespace kitvu
