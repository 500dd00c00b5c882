/*
 * Gathers what drawing needs into one LoadedFonts: the font file, then glyph data where a file of
 * it is found, then the face converter. load() stops at the first failure, prints it to standard
 * error and returns nullopt, so a caller gets the whole set or nothing. view() lends pointers into
 * that set.
 */
#include "app/render_fonts.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <variant>

#include "app/font_file.h"
#include "app/font_search.h"
#include "app/opencc_faces.h"
#include "app/unicode_line_breaks.h"
#include "font/font_loader.h"

namespace kitvu {

// The pointers lead into this object, so a view must not be used after the object is moved or
// destroyed. Absent glyph data is a null pointer.
RenderFonts LoadedFonts::view() const {
    return {&font_, data_ ? &*data_ : nullptr, faces_.get(), unicodeLineBreaks()};
}

std::optional<LoadedFonts> LoadedFonts::load(const std::string& fontOption, FaceChoice face) {
    const std::string executable = runningExecutable();
    const std::optional<FontLocation> location = findFont(fontOption, executable);
    if (!location) {
        std::cerr << "kitvu: kitvu.fnt: no font file found\n" << fontSearchHelp(executable);
        return std::nullopt;
    }
    // Opened without waiting, so that a FIFO or a device is refused at once; the one loader
    // reads the file from the stream.
    const std::string& fontPath = location->path;
    std::string openProblem;
    const int fd = openFontFile(fontPath, openProblem);
    // Once fdopen() succeeds, fclose() closes fd too; when it fails, fd must be closed here.
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) {
            // Read before close(), which may change errno.
            openProblem = std::strerror(errno);
            ::close(fd);
        }
        std::cerr << "kitvu: " << fontPath << ": " << openProblem << "\n";
        return std::nullopt;
    }
    std::variant<FontImage, std::string> loaded = loadFontImage(file);
    std::fclose(file);
    if (const std::string* problem = std::get_if<std::string>(&loaded)) {
        std::cerr << "kitvu: " << fontPath << ": " << *problem << "\n";
        return std::nullopt;
    }
    LoadedFonts fonts;
    fonts.font_ = std::get<FontImage>(std::move(loaded));

    // Without glyph data kitvu.fnt draws alone, and what it lacks is named as ever.
    if (const std::optional<std::string> path = findGlyphData(location->path, executable)) {
        std::string problem;
        std::optional<MappedFile> mapping = MappedFile::open(*path, problem);
        if (mapping) {
            // Held on the heap, so the MappedFile keeps its address when fonts is moved out.
            fonts.mapping_ = std::make_unique<MappedFile>(std::move(*mapping));
            fonts.data_ = GlyphData::open(fonts.mapping_->bytes(), problem);
        }
        // A failed mapping and a failed open() both end here, with the reason in problem.
        if (!fonts.data_) {
            std::cerr << "kitvu: " << *path << ": " << problem << "\n";
            return std::nullopt;
        }
    }

    std::string problem;
    fonts.faces_ = openFaceConverter(face, problem);
    if (!problem.empty()) {
        std::cerr << "kitvu: " << problem << "\n";
        return std::nullopt;
    }
    return fonts;
}

}  // namespace kitvu
