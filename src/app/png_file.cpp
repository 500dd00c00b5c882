#include "app/png_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/display_surface.h"
#include "platform/png/png_encoder.h"
#include "platform/posix/file_checks.h"
#include "platform/posix/removal_on_signal.h"

namespace kitvu {

namespace {

PngHeader headerOf(int width, int height, PngHeader::Colour colour) {
    PngHeader header;
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.colour = colour;
    return header;
}

bool writePngTo(std::FILE* file, const PngHeader& header, const std::vector<std::uint8_t>& rows) {
    if (header.width == 0 || header.height == 0 ||
        rows.size() < header.rowBytes() * header.height) {
        return false;
    }
    const std::vector<std::uint8_t> png = encodePng(header, rows.data());
    return !png.empty() && std::fwrite(png.data(), 1, png.size(), file) == png.size();
}

// Writes the picture into an open descriptor and closes it; false when any of it failed.
bool writeAndClose(int fd, const PngHeader& header, const std::vector<std::uint8_t>& rows,
                   bool sync) {
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        return false;
    }
    bool written = writePngTo(file, header, rows);
    written = std::fflush(file) == 0 && written && (!sync || ::fsync(fd) == 0);
    return std::fclose(file) == 0 && written;
}

// The picture goes to a new file beside `path`, created anew and never through a link, which
// takes the place of `path` in one step once it is whole: a failure leaves any old file as it
// was and no partial one. The new file has the old one's mode (and owner, where permitted), and
// is named with the process id, removed if a signal ends the program meanwhile. A FIFO or a
// device of that name is written where it is: a rename would put a regular file in its place.
// As for the text art, a link at `path` is written through (the file it leads to is replaced
// in its own folder), one that leads to no file is refused, and so is an old file that this
// user may not write or that has no write bits.
bool writePng(const std::string& named, const PngHeader& header,
              const std::vector<std::uint8_t>& rows) {
    std::string path;
    if (fileChecks::linkTarget(named, path) < 0) {
        return false;
    }
    if (path.empty()) {
        path = named;
    }
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISREG(old.st_mode) &&
        ((old.st_mode & 0222) == 0 || fileChecks::mayWrite(path) != 0)) {
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        if (S_ISDIR(old.st_mode)) {
            return false;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return false;  // a FIFO without a reader among others
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return writeAndClose(fd, header, rows, false);
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = folder + "." + base + ".kitvu" + std::to_string(::getpid());
    if (temporary[0] != '/') {
        char* here = ::getcwd(nullptr, 0);
        temporary = std::string(here != nullptr ? here : ".") + "/" + temporary;
        std::free(here);
    }
    removalOnSignal::hold(temporary);
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            ::unlink(temporary.c_str());  // left by an earlier process of this id
        } else if (fd < 0) {
            break;
        }
    }
    if (fd < 0) {
        removalOnSignal::drop(temporary);
        return false;
    }
    if (exists) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        ::fchmod(fd, old.st_mode & 07777);
    }
    const bool written = writeAndClose(fd, header, rows, true);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        removalOnSignal::drop(temporary);
        return false;
    }
    removalOnSignal::drop(temporary);
    return true;
}

}  // namespace

bool writeBitmapPng(const std::string& path, const Bitmap& bitmap) {
    std::vector<std::uint8_t> grey(bitmap.pixels.size());
    for (std::size_t i = 0; i < grey.size(); ++i) {
        grey[i] = bitmap.pixels[i] ? 255 : 0;
    }
    return writePng(path, headerOf(bitmap.width, bitmap.height, PngHeader::Colour::grey), grey);
}

bool writeRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb) {
    return writePng(path, headerOf(width, height, PngHeader::Colour::rgb), rgb);
}

Bitmap surfaceBitmap(const DisplaySurface& surface) {
    Bitmap bitmap;
    bitmap.width = DisplaySurface::width;
    bitmap.height = DisplaySurface::height;
    bitmap.pixels.assign(surface.pixels().begin(), surface.pixels().end());
    return bitmap;
}

bool writeScreenshotPng(const std::string& path, const DisplaySurface& surface) {
    return writeBitmapPng(path, surfaceBitmap(surface));
}

}  // namespace kitvu
