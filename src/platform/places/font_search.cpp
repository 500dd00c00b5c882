#include "platform/places/font_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "codes/shown_value.h"
#include "platform/places/install_dirs.h"
#include "platform/posix/font_file.h"

namespace kitvu {

namespace {

constexpr const char* fontFileName = "kitvu.fnt";
constexpr const char* glyphDataFileName = "kitvu.glyphs";
constexpr const char* environmentPlace = "$KITVU_FONT";

// The data folder as installed, seen from the folder of the installed program, so that a tree
// installed under any prefix (or a package unpacked anywhere) finds its own font; and the
// folder of the configured prefix, for a program copied away from its tree.
using install_dirs::dataFromProgram;
using install_dirs::installedData;
using install_dirs::packageData;

bool readableFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

// Why a file that is there cannot serve as the font (a FIFO, a device, a folder, one the user
// may not read), as openFontFile says it; empty when it can, or when there is no such file.
std::string whyNotAFont(const std::string& path) {
    struct stat info {};
    if (path.empty() || (::stat(path.c_str(), &info) != 0 && errno == ENOENT)) {
        return "";
    }
    std::string problem;
    const int fd = openFontFile(path, problem);
    if (fd >= 0) {
        ::close(fd);
    }
    return problem;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

struct Place {
    std::string description;
    std::string path;  // empty when the place does not apply
};

// The places after the current folder, in order. Without the program's own folder (the system
// does not say where it runs from, as in a chroot without /proc), the data folders of the
// configured prefix and of the packages stand in for the one found from it.
std::vector<Place> placesElsewhere(const std::string& executablePath) {
    std::vector<Place> places;
    const char* fromEnvironment = std::getenv("KITVU_FONT");
    places.push_back({environmentPlace, fromEnvironment != nullptr ? fromEnvironment : ""});
    const std::string programFolder = executablePath.empty() ? "" : folderOf(executablePath);
    places.push_back(
        {"beside the program", programFolder.empty() ? "" : join(programFolder, fontFileName)});
    if (!programFolder.empty()) {
        places.push_back(
            {"the installed data folder",
             std::filesystem::path(join(join(programFolder, dataFromProgram), fontFileName))
                 .lexically_normal()
                 .string()});
    }
    for (const char* folder : {installedData, packageData}) {
        const std::string path = join(folder, fontFileName);
        bool listed = false;
        for (const Place& place : places) {
            listed = listed || place.path == path;
        }
        if (!listed) {
            places.push_back({folder == installedData ? "the configured prefix's data folder"
                                                      : "the packages' data folder",
                              path});
        }
    }
    return places;
}

}  // namespace

std::optional<FontLocation> findFont(const std::string& fontOption,
                                     const std::string& executablePath,
                                     std::vector<std::string>* passedOver) {
    if (!fontOption.empty()) {
        return FontLocation{fontOption, false};
    }
    // Whatever goes by the name here is the program's own font file, as it always was: even an
    // empty one left by an earlier run, or a folder of that name, which the open then reports.
    struct stat info {};
    if (::lstat(fontFileName, &info) == 0) {
        return FontLocation{fontFileName, true};
    }
    for (const Place& place : placesElsewhere(executablePath)) {
        if (readableFile(place.path)) {
            return FontLocation{place.path, false};
        }
        // The one place the user names: a file there that is no font is said, not passed over
        // in silence.
        if (place.description == environmentPlace && passedOver != nullptr) {
            if (const std::string why = whyNotAFont(place.path); !why.empty()) {
                passedOver->push_back(shownValue(place.path) + " ($KITVU_FONT): " + why +
                                      "; passed over");
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> dataFilePlaces(const std::string& fontPath,
                                        const std::string& executablePath,
                                        const std::string& fileName) {
    std::vector<std::string> places;
    places.push_back(
        join(fontPath.find('/') == std::string::npos ? "." : folderOf(fontPath), fileName));
    const std::string programFolder = executablePath.empty() ? "" : folderOf(executablePath);
    if (!programFolder.empty()) {
        places.push_back(join(programFolder, fileName));
        places.push_back(std::filesystem::path(join(join(programFolder, dataFromProgram), fileName))
                             .lexically_normal()
                             .string());
    }
    places.push_back(join(installedData, fileName));
    // The font found in the installed data folder is beside the file looked for there too.
    for (std::size_t i = places.size(); i-- > 1;) {
        if (std::find(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(i), places[i]) !=
            places.begin() + static_cast<std::ptrdiff_t>(i)) {
            places.erase(places.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return places;
}

std::optional<std::string> findDataFile(const std::string& fontPath,
                                        const std::string& executablePath,
                                        const std::string& fileName) {
    for (const std::string& place : dataFilePlaces(fontPath, executablePath, fileName)) {
        if (readableFile(place)) {
            return place;
        }
    }
    return std::nullopt;
}

std::optional<std::string> findGlyphData(const std::string& fontPath,
                                         const std::string& executablePath) {
    return findDataFile(fontPath, executablePath, glyphDataFileName);
}

std::string runningExecutable() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return "";
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string fontSearchHelp(const std::string& executablePath) {
    std::string text =
        "The font is looked for, first match wins, in:\n"
        "  --font=FILE\n"
        "  kitvu.fnt in the current folder\n";
    for (const Place& place : placesElsewhere(executablePath)) {
        const char* missing = place.description == "beside the program"
                                  ? "(unknown: the system does not say where the program is; "
                                    "is /proc mounted?)"
                                  : "(not set)";
        text += "  " + place.description + ": " +
                (place.path.empty() ? missing : shownValue(place.path)) + "\n";
    }
    text +=
        "A build makes the font: cmake -S . -B build && cmake --build build leaves\n"
        "build/kitvu.fnt; cmake --install build or the kitvu package puts it in share/kitvu/.\n";
    return text;
}

}  // namespace kitvu
