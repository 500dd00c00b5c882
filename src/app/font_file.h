// Opens a font file for reading without ever waiting: a FIFO or a device named as the font
// would hold the open (a FIFO until a writer comes) or feed it endless bytes. Every reader of
// a font file outside the file layer (the --font check of the interactive program, kitvu
// render, kitvu font) opens it here, so that each says the same about a file that is no font.
#pragma once

#include <string>

namespace kitvu {

// A descriptor open for reading (blocking reads, close-on-exec) on the regular file `path`, or
// -1 with `problem` set to the reason for "kitvu: PATH: reason".
int openFontFile(const std::string& path, std::string& problem);

}  // namespace kitvu
