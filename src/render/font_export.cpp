#include "render/font_export.h"

#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include "codes/utf8.h"
#include "font/glyph_characters.h"

namespace kitvu {

namespace {

struct Exported {
    const std::uint8_t* record;
    int pixels;  // 16, or 8 for the space
};

constexpr std::array<std::uint8_t, 32> blankRecord{};

// Every code point the renderer has a glyph for, with the record it shows.
std::map<char32_t, Exported> exportedCharacters(const FontImage& font, FaceChoice face) {
    std::map<char32_t, Exported> characters;
    auto add = [&](char32_t c) {
        const std::optional<GlyphChoice> choice = chooseGlyph(c, face);
        if (!choice) {
            return;
        }
        characters[c] = choice->glyph == 0
                            ? Exported{blankRecord.data(), 8}
                            : Exported{glyphRecord(font, choice->face, choice->glyph), 16};
    };
    for (char32_t c = U' '; c <= U'~'; ++c) {
        add(c);
    }
    for (int f = 0; f < glyphFaces; ++f) {
        for (GlyphNumber glyph = 1; glyph <= glyphRecordsPerFace; ++glyph) {
            const char32_t c = glyphCharacter(f, glyph);
            if (c != 0) {
                add(c);
            }
        }
    }
    return characters;
}

Exported placeholder(const FontImage& font, FaceChoice face) {
    const std::optional<GlyphChoice> box = chooseGlyph(placeholderCharacter, face);
    return box ? Exported{glyphRecord(font, box->face, box->glyph), 16}
               : Exported{blankRecord.data(), 16};
}

bool pixel(const Exported& glyph, int row, int x) {
    return ((glyph.record[2 * row + x / 8] >> (7 - x % 8)) & 1) != 0;
}

void appendFigletCharacter(std::string& out, const Exported& glyph) {
    for (int row = 0; row < 16; ++row) {
        for (int x = 0; x < glyph.pixels; ++x) {
            out += pixel(glyph, row, x) ? '#' : ' ';
        }
        out += row == 15 ? "@@\n" : "@\n";
    }
}

}  // namespace

std::string exportFiglet(const FontImage& font, FaceChoice face) {
    const std::map<char32_t, Exported> characters = exportedCharacters(font, face);
    const Exported missing = placeholder(font, face);
    // The required characters: ASCII 32..126, then these seven (Latin-1 codes), which the font
    // lacks and so shows as the placeholder, as the renderer does.
    const char32_t german[] = {196, 214, 220, 228, 246, 252, 223};
    std::vector<std::pair<char32_t, Exported>> tagged;
    for (const auto& [c, glyph] : characters) {
        if (c > U'~') {
            tagged.emplace_back(c, glyph);
        }
    }

    std::string out;
    char line[160];
    // Header: hardblank '$', height 16, baseline 14, longest line 16 + 2 endmarks, old layout -1
    // (full width), 3 comment lines, left to right, full layout 0 (full width and full height),
    // and the count of code-tagged characters (the placeholder as character 0 among them).
    std::snprintf(line, sizeof line, "flf2a$ 16 14 18 -1 3 0 0 %zu\n", tagged.size() + 1);
    out += line;
    out += "kitvu: the glyphs of kitvu.fnt (GNU Unifont, GB2312 symbols and level-one hanzi)\n";
    out += face == FaceChoice::traditional  ? "Face: traditional forms\n"
           : face == FaceChoice::simplified ? "Face: simplified forms\n"
                                            : "Face: as typed\n";
    out += "Use with: figlet -C utf8 -f kitvu, or toilet -f kitvu\n";
    for (char32_t c = U' '; c <= U'~'; ++c) {
        appendFigletCharacter(out, characters.at(c));
    }
    for (int i = 0; i < 7; ++i) {
        const auto found = characters.find(german[i]);
        appendFigletCharacter(out, found != characters.end() ? found->second : missing);
    }
    for (const auto& [c, glyph] : tagged) {
        std::snprintf(line, sizeof line, "%u  U+%04X\n", static_cast<unsigned>(c),
                      static_cast<unsigned>(c));
        out += line;
        appendFigletCharacter(out, glyph);
    }
    out += "0  placeholder for characters the font lacks\n";
    appendFigletCharacter(out, missing);
    return out;
}

std::string exportBdf(const FontImage& font, FaceChoice face) {
    const std::map<char32_t, Exported> characters = exportedCharacters(font, face);
    std::string out;
    char line[160];
    out += "STARTFONT 2.1\n";
    out += "COMMENT kitvu: the glyphs of kitvu.fnt (GNU Unifont, GB2312 level-one hanzi)\n";
    out += "FONT -kitvu-kitvu-medium-r-normal--16-160-75-75-c-160-iso10646-1\n";
    out += "SIZE 16 75 75\n";
    out += "FONTBOUNDINGBOX 16 16 0 -2\n";
    // PIXEL_SIZE says the strike's size outright: without it, readers work it out from SIZE's
    // 16 points at 75 dpi as 17 pixels (FreeType does), and scale a 16-pixel font.
    out += "STARTPROPERTIES 5\n";
    out += "PIXEL_SIZE 16\n";
    out += "FONT_ASCENT 14\n";
    out += "FONT_DESCENT 2\n";
    std::snprintf(line, sizeof line, "DEFAULT_CHAR %u\n",
                  static_cast<unsigned>(placeholderCharacter));
    out += line;
    out += "SPACING \"C\"\n";
    out += "ENDPROPERTIES\n";
    std::snprintf(line, sizeof line, "CHARS %zu\n", characters.size());
    out += line;
    for (const auto& [c, glyph] : characters) {
        std::snprintf(line, sizeof line,
                      "STARTCHAR uni%04X\nENCODING %u\nSWIDTH %d 0\nDWIDTH %d 0\nBBX %d 16 0 -2\n"
                      "BITMAP\n",
                      static_cast<unsigned>(c), static_cast<unsigned>(c),
                      glyph.pixels == 16 ? 1000 : 500, glyph.pixels, glyph.pixels);
        out += line;
        for (int row = 0; row < 16; ++row) {
            if (glyph.pixels == 16) {
                std::snprintf(line, sizeof line, "%02X%02X\n", glyph.record[2 * row],
                              glyph.record[2 * row + 1]);
            } else {
                std::snprintf(line, sizeof line, "%02X\n", glyph.record[2 * row]);
            }
            out += line;
        }
        out += "ENDCHAR\n";
    }
    out += "ENDFONT\n";
    return out;
}

}  // namespace kitvu
