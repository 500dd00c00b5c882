// The glyphs of `kitvu render` written out for other tools, each character with the glyph that
// `kitvu render` draws for it (the same chain of sources, the same face): narrow characters 8
// pixels wide, hanzi and full-width forms 16, and the placeholder □ for anything else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "font/glyph_chain.h"
#include "font/glyph_choice.h"
#include "font/glyph_data.h"

namespace kitvu {

// Which characters an export holds.
enum class ExportCharacters {
    font,  // kitvu.fnt's characters, with printable ASCII
    all,   // every character the chain can draw
    text,  // the characters of a text
};

// The characters, sorted and each once, that the chain draws with a glyph of their own (no
// control characters, marks or invisible characters). `text` is read for ExportCharacters::text.
std::vector<char32_t> exportedCharacterSet(const GlyphChain& chain, const GlyphData* data,
                                           ExportCharacters which, std::string_view text);

// A FIGlet 2 font (flf2a): 16 rows, full width (no smushing), '#' for ink and ' ' for blank;
// the required characters first, then every other character as a code-tagged character with
// its Unicode code point, and character 0, the placeholder, which FIGlet drivers print for a
// character the font lacks.
std::string exportFiglet(const GlyphChain& chain, const std::vector<char32_t>& characters,
                         FaceChoice face);

// An X11 BDF 2.1 font, 16 pixels high, encoded by Unicode code point.
std::string exportBdf(const GlyphChain& chain, const std::vector<char32_t>& characters);

}  // namespace kitvu
