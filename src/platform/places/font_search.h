// Where the interactive program and the batch front ends find their font file, first match
// wins: the --font option; kitvu.fnt in the current folder (read and, when missing, created
// there as the program always did); $KITVU_FONT; kitvu.fnt beside the executable (the build
// folder); the installed data folder, <prefix>/share/kitvu/kitvu.fnt. A font found anywhere
// but the current folder is for reading only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kitvu {

struct FontLocation {
    std::string path;      // as it can be opened from the current folder
    bool inCurrentFolder;  // kitvu.fnt of the current folder: the program's own file
};

// `fontOption` is the value of --font (empty: not given); it is taken as it is, without a look
// at whether it exists, so that the caller can say what is wrong with it. `executablePath` is
// the running program's file (see runningExecutable); empty skips the places found from it.
// nullopt: no font anywhere. A file that $KITVU_FONT names but that cannot serve (a FIFO, a
// device, a folder, unreadable) is passed over, and a line for "kitvu: LINE" saying so is added
// to `passedOver` when given.
std::optional<FontLocation> findFont(const std::string& fontOption,
                                     const std::string& executablePath,
                                     std::vector<std::string>* passedOver = nullptr);

// kitvu.glyphs, the glyph data that `kitvu render` draws with beyond the font: beside the font
// found (fontPath), beside the executable, in the installed data folder. nullopt: none.
std::optional<std::string> findGlyphData(const std::string& fontPath,
                                         const std::string& executablePath);

// Where a data file of the build (kitvu.glyphs, kitvu.faces) is looked for, in order: beside the
// font found (fontPath), beside the executable, in the installed data folder found from it, in
// the configured one.
std::vector<std::string> dataFilePlaces(const std::string& fontPath,
                                        const std::string& executablePath,
                                        const std::string& fileName);
// The first of those places that holds a readable file; nullopt: none.
std::optional<std::string> findDataFile(const std::string& fontPath,
                                        const std::string& executablePath,
                                        const std::string& fileName);

// The running program's own file, links resolved; empty when the system does not say.
std::string runningExecutable();

// For standard error after the program's own line saying that no font was found: every place
// looked at, in order, and how to build a font file.
std::string fontSearchHelp(const std::string& executablePath);

}  // namespace kitvu
