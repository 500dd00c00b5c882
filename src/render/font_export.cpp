/*
 * Turns the bitmaps of a glyph chain into the text of two font formats. exportedCharacterSet
 * gathers candidates from the font, the glyph data or a text and keeps, sorted and once each,
 * those the chain can draw; an exporter then takes such a list and asks the chain again for each
 * bitmap. Nothing is kept between the calls, so both steps need the same chain for list and glyphs
 * to agree. A listed character that cannot be drawn becomes the placeholder in FIGlet and is left
 * out of BDF.
 */
#include "render/font_export.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "codes/character_width.h"
#include "codes/utf8.h"
#include "font/glyph_characters.h"

namespace kitvu {

namespace {

constexpr int rows = 16;

// A chain without the box gives a blank square, 2 bytes for each of 16 rows, so that the FIGlet
// font still has a bitmap to put in for a character that cannot be drawn.
GlyphBitmap placeholder(const GlyphChain& chain) {
    GlyphBitmap box;
    if (!chain.glyph(placeholderCharacter, box)) {
        box.width = 16;
        box.height = rows;
        box.rows.assign(2 * rows, 0);
    }
    return box;
}

// Rows are packed one bit per pixel, the leftmost in the highest bit: x = 10 is bit 5 of the row's
// second byte. Row and x must lie inside the bitmap.
bool pixel(const GlyphBitmap& glyph, int row, int x) {
    return ((glyph.rows[static_cast<std::size_t>(row * glyph.stride() + x / 8)] >> (7 - x % 8)) &
            1) != 0;
}

void appendFigletCharacter(std::string& out, const GlyphBitmap& glyph) {
    for (int row = 0; row < rows; ++row) {
        for (int x = 0; x < glyph.width; ++x) {
            // The height is tested before the pixel is read, so a glyph shorter than 16 rows is
            // filled up with blanks.
            out += row < glyph.height && pixel(glyph, row, x) ? '#' : ' ';
        }
        // One endmark closes a row and two close the character, which is how a FIGlet reader knows
        // where the glyph stops.
        out += row == rows - 1 ? "@@\n" : "@\n";
    }
}

// The kind is asked first, so a control character or a mark is refused even when a source has a
// picture of it.
bool drawable(const GlyphChain& chain, char32_t c, GlyphBitmap& glyph) {
    return characterKind(c) == CharacterKind::graphic && chain.glyph(c, glyph);
}

}  // namespace

std::vector<char32_t> exportedCharacterSet(const GlyphChain& chain, const GlyphData* data,
                                           ExportCharacters which, std::string_view text) {
    std::vector<char32_t> wanted;
    switch (which) {
        case ExportCharacters::font:
            for (char32_t c = U' '; c <= U'~'; ++c) {
                wanted.push_back(c);
            }
            for (int face = 0; face < glyphFaces; ++face) {
                for (GlyphNumber glyph = 1; glyph <= glyphRecordsPerFace; ++glyph) {
                    if (const char32_t c = glyphCharacter(face, glyph); c != 0) {
                        wanted.push_back(c);
                    }
                }
            }
            break;
        case ExportCharacters::all:
            // Starts from the font's set and adds both sections of the glyph data; with no data,
            // the result is the font's set alone.
            wanted = exportedCharacterSet(chain, data, ExportCharacters::font, "");
            if (data != nullptr) {
                for (const int section : {unifontSection, japaneseSection}) {
                    data->forEach(section, [&](char32_t c) { wanted.push_back(c); });
                }
            }
            break;
        case ExportCharacters::text:
            while (!text.empty()) {
                const utf8::Decoded d = utf8::decodeFirst(text);
                if (d.status == utf8::Status::ok) {
                    wanted.push_back(d.character);
                }
                // At least one byte goes each turn, so the loop ends even on a decoded length of
                // 0; bytes that do not decode add no character.
                text.remove_prefix(std::max<std::size_t>(d.length, 1));
            }
            break;
    }
    // unique drops only equal neighbours, so the sort must come first.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::vector<char32_t> shown;
    GlyphBitmap glyph;
    for (const char32_t c : wanted) {
        if (drawable(chain, c, glyph)) {
            shown.push_back(c);
        }
    }
    return shown;
}

std::string exportFiglet(const GlyphChain& chain, const std::vector<char32_t>& characters,
                         FaceChoice face) {
    const GlyphBitmap missing = placeholder(chain);
    auto glyphOf = [&](char32_t c) {
        GlyphBitmap glyph;
        return drawable(chain, c, glyph) ? glyph : missing;
    };
    // The required characters: ASCII 32..126, then these seven (Latin-1 codes), drawn as the
    // renderer draws them (the placeholder where it has none).
    const char32_t german[] = {196, 214, 220, 228, 246, 252, 223};
    std::vector<char32_t> tagged;
    int widest = 16;
    for (const char32_t c : characters) {
        // ASCII and the seven codes are written among the required characters, so tagging them too
        // would put them in the font twice.
        if (c > U'~' && std::find(std::begin(german), std::end(german), c) == std::end(german)) {
            tagged.push_back(c);
        }
    }
    for (const char32_t c : characters) {
        GlyphBitmap glyph;
        if (chain.glyph(c, glyph)) {
            widest = std::max<int>(widest, glyph.width);
        }
    }

    std::string out;
    char line[160];
    // Header: hardblank '$', height 16, baseline 14, longest line + 2 endmarks, old layout -1
    // (full width), 3 comment lines, left to right, full layout 0 (full width and full height),
    // and the count of code-tagged characters (the placeholder as character 0 among them).
    std::snprintf(line, sizeof line, "flf2a$ 16 14 %d -1 3 0 0 %zu\n", widest + 2,
                  tagged.size() + 1);
    out += line;
    // The header announces 3 comment lines, so exactly three follow; a reader would take a fourth
    // for the first row of the space.
    out += "kitvu: the glyphs of kitvu render (kitvu.fnt, then GNU Unifont)\n";
    out += face == FaceChoice::traditional  ? "Face: traditional forms\n"
           : face == FaceChoice::simplified ? "Face: simplified forms\n"
           : face == FaceChoice::hongkong   ? "Face: traditional forms\n"
           : face == FaceChoice::japanese   ? "Face: Japanese forms\n"
                                            : "Face: as typed\n";
    out += "Use with: figlet -C utf8 -f kitvu, or toilet -f kitvu\n";
    for (char32_t c = U' '; c <= U'~'; ++c) {
        appendFigletCharacter(out, glyphOf(c));
    }
    for (const char32_t c : german) {
        appendFigletCharacter(out, glyphOf(c));
    }
    for (const char32_t c : tagged) {
        // U+4E00 gives the tag line "19968  U+4E00": readers go by the number, and the rest is a
        // remark.
        std::snprintf(line, sizeof line, "%u  U+%04X\n", static_cast<unsigned>(c),
                      static_cast<unsigned>(c));
        out += line;
        appendFigletCharacter(out, glyphOf(c));
    }
    out += "0  placeholder for characters the font lacks\n";
    appendFigletCharacter(out, missing);
    return out;
}

// All glyphs are gathered before anything is written, because the widest width and the count come
// ahead of the bitmaps. CHARS must count the glyphs kept, not the characters passed in.
std::string exportBdf(const GlyphChain& chain, const std::vector<char32_t>& characters) {
    std::string out;
    char line[160];
    int widest = 16;
    std::vector<std::pair<char32_t, GlyphBitmap>> glyphs;
    for (const char32_t c : characters) {
        GlyphBitmap glyph;
        if (drawable(chain, c, glyph)) {
            widest = std::max<int>(widest, glyph.width);
            glyphs.emplace_back(c, std::move(glyph));
        }
    }
    out += "STARTFONT 2.1\n";
    out += "COMMENT kitvu: the glyphs of kitvu render (kitvu.fnt, then GNU Unifont)\n";
    out += "FONT -kitvu-kitvu-medium-r-normal--16-160-75-75-c-160-iso10646-1\n";
    out += "SIZE 16 75 75\n";
    // The offset of -2 puts two of the 16 rows below the baseline, in step with the ascent of 14
    // and descent of 2 given further on.
    std::snprintf(line, sizeof line, "FONTBOUNDINGBOX %d 16 0 -2\n", widest);
    out += line;
    // PIXEL_SIZE says the strike's size outright: without it, readers work it out from SIZE's
    // 16 points at 75 dpi as 17 pixels (FreeType does), and scale a 16-pixel font.
    out += "STARTPROPERTIES 5\n";
    // STARTPROPERTIES gives the number of lines up to ENDPROPERTIES, so adding or removing one
    // means changing the 5.
    out += "PIXEL_SIZE 16\n";
    out += "FONT_ASCENT 14\n";
    out += "FONT_DESCENT 2\n";
    std::snprintf(line, sizeof line, "DEFAULT_CHAR %u\n",
                  static_cast<unsigned>(placeholderCharacter));
    out += line;
    out += "SPACING \"C\"\n";
    out += "ENDPROPERTIES\n";
    std::snprintf(line, sizeof line, "CHARS %zu\n", glyphs.size());
    out += line;
    for (const auto& [c, glyph] : glyphs) {
        // SWIDTH is in thousandths of the 16-pixel size: a width of 8 gives 500, and 16 gives
        // 1000.
        std::snprintf(line, sizeof line,
                      "STARTCHAR uni%04X\nENCODING %u\nSWIDTH %d 0\nDWIDTH %d 0\nBBX %d 16 0 -2\n"
                      "BITMAP\n",
                      static_cast<unsigned>(c), static_cast<unsigned>(c), glyph.width * 1000 / 16,
                      glyph.width, glyph.width);
        out += line;
        for (int row = 0; row < rows; ++row) {
            // The packed bytes already have BDF's bit order, so they go out as they are: two hex
            // digits a row for a glyph 8 wide, four for one 16 wide.
            for (int k = 0; k < glyph.stride(); ++k) {
                std::snprintf(line, sizeof line, "%02X",
                              glyph.rows[static_cast<std::size_t>(row * glyph.stride() + k)]);
                out += line;
            }
            out += '\n';
        }
        out += "ENDCHAR\n";
    }
    out += "ENDFONT\n";
    return out;
}

}  // namespace kitvu
