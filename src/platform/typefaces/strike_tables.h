// Whether a face of a TrueType or OpenType file (or collection) can embed bitmap strikes at
// all, told from its table directory alone: FreeType finds strikes only in the tables EBLC,
// CBLC, bloc and sbix, so a face without any of them has none. Reading the directory costs a
// few hundred bytes where opening the face with FreeType parses the whole font (3 to 4 million
// instructions for a Noto CJK face), and a choice of the default typeface asks it of every CJK
// outline installed.
#pragma once

#include <string>

namespace kitvu {

// False only when the file is a font of tables and face `index` (a collection's face in its
// low 16 bits, as fontconfig and FreeType number them) lists none of the strike tables; true
// for anything else (another format, a damaged or unreadable file), which FreeType must then
// be asked about.
bool mayEmbedStrikes(const std::string& file, int index);

}  // namespace kitvu
