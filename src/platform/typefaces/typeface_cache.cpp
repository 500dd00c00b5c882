/*
 * Keeps text entries in one folder, each in a file named by its kind and a hash of its key.
 * write() stamps the files an answer depends on, closes the text with a checksum and renames a
 * finished temporary file into place. read() accepts an entry only if the checksum, header and key
 * match and each stamp taken afresh equals the one written. Failure on either side is quiet:
 * read() gives nullopt and write() leaves the entry unkept. The last two functions supply key text
 * and paths for callers to pass in.
 */
#include "platform/typefaces/typeface_cache.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kitvu {

namespace {

// Raised whenever what an entry holds, or how it is written, changes.
constexpr std::string_view header = "kitvu typeface cache 2";
// An entry is a few kilobytes; anything much larger is no entry of ours.
constexpr std::size_t largestEntry = 16 * 1024 * 1024;

// Gives the same value in every run, which std::hash does not promise, so it can name files and
// check their contents. The cast keeps bytes above 127 from being sign-extended.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

// Always 16 digits, padded with zeros, and a closing null.
std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// What a file or folder is now: its inode, size and modification time to the nanosecond, or
// "-" when there is none.
std::string stampOf(const std::string& path) {
    struct stat status {};
    // An absent file has a stamp too, so an entry that depends on one goes stale when the file
    // appears.
    if (::stat(path.c_str(), &status) != 0) {
        return "-";
    }
    // Holds no space, which lets read() split a "depends" line at the first one. Stamps are only
    // compared as text, never parsed.
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" +
           std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec);
}

// Unset and empty are treated alike.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool holdsLineEnd(std::string_view text) {
    return text.find('\n') != std::string_view::npos;
}

// The whole of a file of at most largestEntry bytes; nullopt when it cannot be read.
std::optional<std::string> contentsOf(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a named pipe, which the
    // regular file test below then refuses.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::string text;
    bool whole = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                 static_cast<std::size_t>(status.st_size) <= largestEntry;
    if (whole) {
        text.resize(static_cast<std::size_t>(status.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        // If the file shrank after fstat, or a read failed, the text is just what was got; the
        // checksum in read() then decides.
        text.resize(got);
    }
    ::close(fd);
    return whole ? std::optional(std::move(text)) : std::nullopt;
}

// write may take only part of the bytes, so the rest is offered again until none is left.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes `folder` and those above it that are missing, as the user's alone.
bool makeFolders(const std::string& folder) {
    // The search starts at 1 to pass over the leading slash. "/home/u/.cache" tries "/home",
    // "/home/u" and then, when no slash is left, the whole path.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // A part that exists already is the usual case, not a failure.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

}  // namespace

TypefaceCache TypefaceCache::ofUser() {
    const std::string cacheHome = environment("XDG_CACHE_HOME");
    // As the XDG base folders are read: a relative path is to be ignored.
    if (!cacheHome.empty() && cacheHome[0] == '/') {
        return TypefaceCache(cacheHome + "/kitvu");
    }
    const std::string home = environment("HOME");
    return TypefaceCache(!home.empty() && home[0] == '/' ? home + "/.cache/kitvu" : "");
}

// Two keys may share a hash and so a file; read() tells them apart by the key line, and the later
// write replaces the earlier entry.
std::string TypefaceCache::fileOf(const std::string& kind, const std::string& key) const {
    return folder_ + "/" + kind + "-" + hex(fnv1a(key));
}

// An entry: the header, the key, one "depends STAMP PATH" line for each file it depends on,
// its lines each after "line ", and last a line of the FNV-1a hash of all before it, so that
// a file cut short or damaged anywhere is no entry.
std::optional<std::vector<std::string>> TypefaceCache::read(const std::string& kind,
                                                            const std::string& key) const {
    if (folder_.empty()) {
        return std::nullopt;
    }
    const std::optional<std::string> text = contentsOf(fileOf(kind, key));
    if (!text) {
        return std::nullopt;
    }
    const std::string_view whole(*text);
    constexpr std::string_view sumWord = "sum ";
    // Finds the line end before the last line by starting the search ahead of the final one. In
    // "a\nsum x\n", 8 bytes long, it starts at 6 and finds 1, so the sum line begins at 2 and the
    // hash covers bytes 0 and 1.
    const std::size_t last = whole.size() >= 2 ? whole.rfind('\n', whole.size() - 2) : 0;
    if (whole.empty() || whole.back() != '\n' || last == std::string_view::npos ||
        whole.substr(last + 1) !=
            std::string(sumWord) + hex(fnv1a(whole.substr(0, last + 1))) + "\n") {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::size_t at = 0;
    bool sawHeader = false;
    bool sawKey = false;
    // Stops before the sum line, which has been checked. Since `last` is itself a line end, the
    // find below always succeeds.
    while (at <= last) {
        const std::size_t end = whole.find('\n', at);
        const std::string_view line = whole.substr(at, end - at);
        at = end + 1;
        if (!sawHeader) {
            if (line != header) {
                return std::nullopt;
            }
            sawHeader = true;
        } else if (!sawKey) {
            if (line != "key " + key) {
                return std::nullopt;  // another key of the same hash
            }
            sawKey = true;
        } else if (line.starts_with("depends ")) {
            const std::string_view rest = line.substr(8);
            const std::size_t space = rest.find(' ');
            // Only the first space divides stamp from path, so a path may hold spaces. Each
            // dependency costs one stat call.
            if (space == std::string_view::npos ||
                stampOf(std::string(rest.substr(space + 1))) != rest.substr(0, space)) {
                return std::nullopt;  // stale
            }
        } else if (line.starts_with("line ")) {
            lines.emplace_back(line.substr(5));
        } else {
            return std::nullopt;
        }
    }
    if (!sawKey) {
        return std::nullopt;
    }
    // May be an empty list, which is a kept answer and not the same as nullopt.
    return lines;
}

void TypefaceCache::write(const std::string& kind, const std::string& key,
                          const std::vector<std::string>& lines,
                          const std::vector<std::string>& paths) const {
    // A line end inside a key, path or line would split it in two when read back.
    if (folder_.empty() || holdsLineEnd(key)) {
        return;
    }
    std::string text = std::string(header) + "\nkey " + key + "\n";
    for (const std::string& path : paths) {
        if (holdsLineEnd(path)) {
            return;
        }
        text += "depends " + stampOf(path) + " " + path + "\n";
    }
    for (const std::string& line : lines) {
        if (holdsLineEnd(line)) {
            return;
        }
        text += "line " + line + "\n";
    }
    // The hash is taken before the sum line is appended, so it covers just what read() hashes: all
    // up to and including the line end before "sum".
    text += "sum " + hex(fnv1a(text)) + "\n";
    if (!makeFolders(folder_)) {
        return;
    }
    const std::string file = fileOf(kind, key);
    // Made beside the final file so that the rename stays within one file system, where it
    // replaces the old entry in one step. mkostemp writes the chosen name over the X's in place.
    std::string temporary = file + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const bool written = writeAll(fd, text);
    // close comes first in the test so that the descriptor is closed whether or not the writing
    // succeeded. Its result counts too, as some file systems report a failed write only then.
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
    }
}

std::string fontconfigEnvironmentKey(int fontconfigVersion) {
    std::string key = "fontconfig " + std::to_string(fontconfigVersion) + " kitvu " KITVU_VERSION;
    // Each name is written out with its value, so that moving a value from one variable to another
    // gives a different key.
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                             "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
        key += std::string(" ") + name + "=" + environment(name);
    }
    return key;
}

std::vector<std::string> commonDependencies() {
    const std::string home = environment("HOME");
    const std::string configHome = environment("XDG_CONFIG_HOME");
    const std::string dataHome = environment("XDG_DATA_HOME");
    std::vector<std::string> places;
    // A folder's time changes when files are added or removed in it, but not when one is edited in
    // place, so fonts.conf is listed below in its own right.
    places.push_back((!configHome.empty() ? configHome : home + "/.config") + "/fontconfig");
    places.push_back((!configHome.empty() ? configHome : home + "/.config") + "/fontconfig/conf.d");
    places.push_back((!configHome.empty() ? configHome : home + "/.config") +
                     "/fontconfig/fonts.conf");
    places.push_back((!dataHome.empty() ? dataHome : home + "/.local/share") + "/fonts");
    // Without a home these would become paths at the root of the file system.
    if (!home.empty()) {
        places.push_back(home + "/.fonts");
        places.push_back(home + "/.fonts.conf");
        places.push_back(home + "/.fonts.conf.d");
    }
    // dladdr names the program or library that holds this function. A relative name is left out,
    // because what it refers to would depend on the working folder of each run.
    Dl_info self{};
    if (::dladdr(reinterpret_cast<const void*>(&commonDependencies), &self) != 0 &&
        self.dli_fname != nullptr && self.dli_fname[0] == '/') {
        places.emplace_back(self.dli_fname);
    }
    return places;
}

}  // namespace kitvu
