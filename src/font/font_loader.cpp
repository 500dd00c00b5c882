#include "font/font_loader.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kitvu {

namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::variant<FontImage, std::string> loadFontImage(const std::string& path) {
    // C streams rather than iostreams: the page's build would take in their locales.
    errno = 0;
    const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return std::string(std::strerror(errno != 0 ? errno : ENOENT));
    }
    return loadFontImage(file.get());
}

std::variant<FontImage, std::string> loadFontImage(std::FILE* file) {
    std::vector<std::uint8_t> bytes;
    // One byte more than a font may hold tells a file that is too big without reading it all.
    // A regular file is given room for the size it says and a byte more, to see it grow: what
    // is cleared and never read would only cost pages.
    // (A stream that cannot seek, a pipe, says no size.)
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
        if (std::fseek(file, 0, SEEK_SET) != 0) {
            return std::string(std::strerror(errno != 0 ? errno : EIO));
        }
    }
    const bool sized = length >= 0 && static_cast<std::uint64_t>(length) < fontImageMaximumSize;
    bytes.resize(sized ? static_cast<std::size_t>(length) + 1 : fontImageMaximumSize + 1);
    std::size_t size = 0;
    errno = 0;
    while (size < bytes.size() || bytes.size() <= fontImageMaximumSize) {
        if (size == bytes.size()) {
            bytes.resize(fontImageMaximumSize + 1);  // it grew since: read on
        }
        const std::size_t got = std::fread(bytes.data() + size, 1, bytes.size() - size, file);
        size += got;
        if (got == 0) {
            if (std::ferror(file)) {
                return std::string(std::strerror(errno != 0 ? errno : EIO));
            }
            break;
        }
    }
    bytes.resize(size);
    FontImage font(std::move(bytes));
    if (std::optional<std::string> problem = fontImageProblem(font)) {
        return *std::move(problem);
    }
    return font;
}

}  // namespace kitvu
