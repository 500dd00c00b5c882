#include "batch/render_fonts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "batch/phrase_faces.h"
#include "batch/unicode_line_breaks.h"
#include "codes/shown_value.h"
#include "font/font_loader.h"
#include "platform/places/font_search.h"
#include "platform/posix/font_file.h"

namespace kitvu {

namespace {

// The font on `fd` (closed here), mapped when its size is a font's: a run then reads only the
// pages of the glyphs it draws, not the whole file, which would be a large part of what a short
// run touches. Any other size, and a file the system cannot map,
// goes to the one loader, which reads it and says what is wrong. A font cut short by another
// program while the run uses it ends the run saying so, as the glyph data does; reading the
// font whole instead would cost every run (bench/font_mapping_startup.sh weighs the two).
std::variant<FontImage, std::string> readFontFile(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 &&
        static_cast<std::uint64_t>(info.st_size) >= fontImageMinimumSize &&
        static_cast<std::uint64_t>(info.st_size) <= fontImageMaximumSize) {
        std::string problem;
        std::optional<MappedFile> mapping =
            MappedFile::map(fd, static_cast<std::size_t>(info.st_size), problem);
        if (mapping) {
            ::close(fd);
            mapping->watchForCutting(path);
            auto kept = std::make_shared<const MappedFile>(std::move(*mapping));
            const std::span<const std::uint8_t> bytes = kept->bytes();
            FontImage font(std::move(kept), bytes);
            if (std::optional<std::string> wrong = fontImageProblem(font)) {
                return *std::move(wrong);
            }
            return font;
        }
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        const std::string problem = std::strerror(errno);
        ::close(fd);
        return problem;
    }
    std::variant<FontImage, std::string> loaded = loadFontImage(file);
    std::fclose(file);
    return loaded;
}

}  // namespace

RenderFonts LoadedFonts::view() const {
    return {&font_, data_ ? &*data_ : nullptr, faces_.get(), unicodeLineBreaks()};
}

std::optional<LoadedFonts> LoadedFonts::load(const std::string& fontOption, FaceChoice face) {
    FontsProblem problem;
    std::optional<LoadedFonts> fonts = load(fontOption, face, runningExecutable(), problem);
    for (const std::string& line : problem.passedOver) {
        std::cerr << "kitvu: " << line << "\n";
    }
    if (!fonts) {
        std::cerr << "kitvu: " << problem.problem << "\n" << problem.searchHelp;
    }
    return fonts;
}

std::optional<LoadedFonts> LoadedFonts::load(const std::string& fontOption, FaceChoice face,
                                             const std::string& programPath,
                                             FontsProblem& problem) {
    const std::optional<FontLocation> location =
        findFont(fontOption, programPath, &problem.passedOver);
    if (!location) {
        problem.problem = "kitvu.fnt: no font file found";
        problem.searchHelp = fontSearchHelp(programPath);
        return std::nullopt;
    }
    // Opened without waiting, so that a FIFO or a device is refused at once.
    const std::string& fontPath = location->path;
    std::string openProblem;
    const int fd = openFontFile(fontPath, openProblem);
    if (fd < 0) {
        problem.problem = shownValue(fontPath) + ": " + openProblem;
        return std::nullopt;
    }
    std::variant<FontImage, std::string> loaded = readFontFile(fd, fontPath);
    if (const std::string* wrong = std::get_if<std::string>(&loaded)) {
        problem.problem = shownValue(fontPath) + ": " + *wrong;
        return std::nullopt;
    }
    LoadedFonts fonts;
    fonts.font_ = std::get<FontImage>(std::move(loaded));

    // Without glyph data kitvu.fnt draws alone, and what it lacks is named as ever.
    if (const std::optional<std::string> path = findGlyphData(location->path, programPath)) {
        std::string why;
        std::optional<MappedFile> mapping = mapFontFile(*path, why);
        if (mapping) {
            fonts.mapping_ = std::make_unique<MappedFile>(std::move(*mapping));
            fonts.data_ = GlyphData::open(fonts.mapping_->bytes(), why);
        }
        if (!fonts.data_) {
            problem.problem = shownValue(*path) + ": " + why;
            return std::nullopt;
        }
    }

    fonts.faces_ = openFaceConverter(face, location->path, programPath, problem.problem);
    if (!problem.problem.empty()) {
        return std::nullopt;
    }
    return fonts;
}

}  // namespace kitvu
