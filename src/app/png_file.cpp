#include "app/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/display_surface.h"
#include "platform/posix/file_checks.h"
#include "platform/posix/removal_on_signal.h"

namespace kitvu {

namespace {

bool writePngTo(std::FILE* file, int width, int height, int colourType,
                const std::vector<std::uint8_t>& rows, int bytesPerPixel) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rows.data() + static_cast<std::size_t>(y) * width * bytesPerPixel);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes the picture into an open descriptor and closes it; false when any of it failed.
bool writeAndClose(int fd, int width, int height, int colourType,
                   const std::vector<std::uint8_t>& rows, int bytesPerPixel, bool sync) {
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        return false;
    }
    bool written = writePngTo(file, width, height, colourType, rows, bytesPerPixel);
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
bool writePng(const std::string& named, int width, int height, int colourType,
              const std::vector<std::uint8_t>& rows, int bytesPerPixel) {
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
        return writeAndClose(fd, width, height, colourType, rows, bytesPerPixel, false);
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
    const bool written = writeAndClose(fd, width, height, colourType, rows, bytesPerPixel, true);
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
    return writePng(path, bitmap.width, bitmap.height, PNG_COLOR_TYPE_GRAY, grey, 1);
}

bool writeRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb) {
    return writePng(path, width, height, PNG_COLOR_TYPE_RGB, rgb, 3);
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
