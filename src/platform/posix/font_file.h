// Opens a font file for reading without ever waiting: a FIFO or a device named as the font
// would hold the open (a FIFO until a writer comes) or feed it endless bytes. Every reader of
// a font file outside the file layer opens it here (the --font check of the interactive
// program, kitvu render's kitvu.fnt and glyph data, kitvu font, and the typeface module's
// TrueType, OpenType, BDF and PCF files), so that each refuses the same files at once and
// says the same about a file that is no font.
#pragma once

#include <optional>
#include <string>

#include "platform/posix/mapped_file.h"

namespace kitvu {

// A descriptor open for reading (blocking reads, close-on-exec) on the regular file `path`, or
// -1 with `problem` set to the reason for "kitvu: PATH: reason".
int openFontFile(const std::string& path, std::string& problem);

// The whole regular file `path`, opened as openFontFile does and mapped (an empty file maps to
// no bytes), or nullopt with `problem` set. A file cut short while it is mapped ends the
// process with a message naming it (MappedFile::watchForCutting).
std::optional<MappedFile> mapFontFile(const std::string& path, std::string& problem);

}  // namespace kitvu
