// Builds kitvu.glyphs, the glyphs that `kitvu render` draws beyond kitvu.fnt: all of GNU
// Unifont's plane 0 from its .hex file, planes 1 and 2 (emoji, historic scripts, the common
// Extension B hanzi) from Unifont's upper OpenType font, drawn by FreeType at its 16-pixel
// size, and, as a second section, the glyphs of Unifont's Japanese variant that differ from
// the main ones (kanji in their Japanese forms). Any data that cannot be read is an error:
// the tool never writes a file with glyphs left out.
//
// The file (little-endian; read by src/font/glyph_data.h):
//   "kitvuGD1", u32 section count, u32 0,
//   per section: u32 offset of its ranges, u32 count of its ranges;
//   per range (16 bytes): u32 first code point, u32 count, u32 offset of the first glyph,
//   u16 width in pixels, u16 height (16);
//   the glyphs: height rows of (width + 7) / 8 bytes each, the most significant bit leftmost.
//
// In the same run it writes the page's two copies: the glyphs less what the page has already
// (the characters kitvu.fnt holds: the page loads the font with the program), and apart, the
// Japanese forms alone, which the page fetches only for its Japanese face.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "font/glyph_characters.h"

namespace {

constexpr int height = 16;
constexpr int ascent = 14;  // Unifont's baseline: 14 rows above, 2 below
constexpr int widest = 32;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Glyph {
    int width = 0;
    std::vector<std::uint8_t> rows;  // height rows of (width + 7) / 8 bytes
};

using Glyphs = std::map<char32_t, Glyph>;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

Glyphs readHex(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw Failure(path + ": cannot be read");
    }
    Glyphs glyphs;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::size_t colon = line.find(':');
        const std::string bits = colon == std::string::npos ? "" : line.substr(colon + 1);
        if (colon == std::string::npos || bits.size() % (2 * height) != 0 || bits.empty() ||
            bits.size() / (2 * height) * 8 > widest) {
            throw Failure(path + ":" + std::to_string(number) + ": not a glyph line");
        }
        Glyph glyph;
        glyph.width = static_cast<int>(bits.size() / (2 * height) * 8);
        for (std::size_t i = 0; i < bits.size(); i += 2) {
            const int high = hexDigit(bits[i]);
            const int low = hexDigit(bits[i + 1]);
            if (high < 0 || low < 0) {
                throw Failure(path + ":" + std::to_string(number) + ": not hexadecimal");
            }
            glyph.rows.push_back(static_cast<std::uint8_t>(high << 4 | low));
        }
        glyphs[static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] =
            std::move(glyph);
    }
    if (glyphs.empty()) {
        throw Failure(path + ": holds no glyphs");
    }
    return glyphs;
}

// Every character the OpenType font maps at or above `from`, drawn at 16 pixels in one bit.
void readOpenType(const std::string& path, char32_t from, Glyphs& glyphs) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        throw Failure(path + ": FreeType cannot open it");
    }
    FT_Set_Pixel_Sizes(face, 0, height);
    FT_UInt index = 0;
    std::size_t added = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
         c = FT_Get_Next_Char(face, c, &index)) {
        if (c < from) {
            continue;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
            throw Failure(path + ": FreeType cannot draw glyph " + std::to_string(index));
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph glyph;
        glyph.width = static_cast<int>((slot->advance.x >> 6) + 7) / 8 * 8;
        // A combining mark has no advance and is drawn left of the pen, over the character
        // before it: it keeps the cell it is drawn in, as in the .hex files.
        int shift = 0;
        if (glyph.width == 0) {
            glyph.width = -slot->bitmap_left > 8 ? 16 : 8;
            shift = glyph.width;
        }
        if (glyph.width > widest || bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
            char name[24];
            std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(c));
            throw Failure(path + ": the glyph of " + name + " is not a Unifont cell");
        }
        const int stride = glyph.width / 8;
        glyph.rows.assign(static_cast<std::size_t>(stride * height), 0);
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            const int y = ascent - slot->bitmap_top + static_cast<int>(r);
            for (unsigned x = 0; x < bitmap.width; ++x) {
                const int px = shift + slot->bitmap_left + static_cast<int>(x);
                const bool ink = (bitmap.buffer[r * static_cast<unsigned>(bitmap.pitch) + x / 8] >>
                                  (7 - x % 8)) &
                                 1;
                if (ink && y >= 0 && y < height && px >= 0 && px < glyph.width) {
                    glyph.rows[static_cast<std::size_t>(y * stride + px / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (px % 8));
                }
            }
        }
        glyphs[static_cast<char32_t>(c)] = std::move(glyph);
        ++added;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (added == 0) {
        throw Failure(path + ": holds no characters from U+" + std::to_string(from) + " on");
    }
}

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

void putU16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

struct Range {
    char32_t first;
    std::uint32_t count;
    std::uint32_t dataOffset;
    int width;
};

std::string buildFile(const std::vector<const Glyphs*>& sections) {
    std::vector<std::vector<Range>> ranges(sections.size());
    std::string data;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        for (const auto& [c, glyph] : *sections[s]) {
            std::vector<Range>& list = ranges[s];
            if (list.empty() || list.back().first + list.back().count != c ||
                list.back().width != glyph.width) {
                list.push_back({c, 0, static_cast<std::uint32_t>(data.size()), glyph.width});
            }
            ++list.back().count;
            data.append(glyph.rows.begin(), glyph.rows.end());
        }
    }
    const std::size_t header = 16 + 8 * sections.size();
    std::size_t rangeBytes = 0;
    for (const auto& list : ranges) {
        rangeBytes += 16 * list.size();
    }
    std::string out = "kitvuGD1";
    putU32(out, static_cast<std::uint32_t>(sections.size()));
    putU32(out, 0);
    std::size_t at = header;
    for (const auto& list : ranges) {
        putU32(out, static_cast<std::uint32_t>(at));
        putU32(out, static_cast<std::uint32_t>(list.size()));
        at += 16 * list.size();
    }
    const std::uint32_t dataStart = static_cast<std::uint32_t>(header + rangeBytes);
    for (const auto& list : ranges) {
        for (const Range& range : list) {
            putU32(out, range.first);
            putU32(out, range.count);
            putU32(out, dataStart + range.dataOffset);
            putU16(out, static_cast<std::uint16_t>(range.width));
            putU16(out, height);
        }
    }
    out += data;
    return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw Failure(temporary + ": cannot be written");
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        throw Failure(path + ": cannot be put in place");
    }
}

// The glyphs the page loads with the program, beside the font: Latin text and its punctuation,
// so that the common case draws at once and the rest (OUT-PAGE) is fetched only for a
// character that needs it. OUT-PAGE holds these too.
bool inFirstLoad(char32_t c) {
    return (c >= 0x20 && c <= 0x24F) ||     // ASCII, Latin-1, Latin Extended-A and -B
           (c >= 0x2000 && c <= 0x20CF) ||  // general punctuation, super- and subscripts, currency
           (c >= 0x2100 && c <= 0x214F) ||  // letterlike symbols (℃, №, ™)
           c == 0x25A1 || c == 0xFFFD;      // □ and the replacement character
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::cerr << "usage: mkglyphs UNIFONT.hex UNIFONT-UPPER.otf UNIFONT-JP.hex OUT OUT-PAGE "
                     "OUT-PAGE-JAPANESE OUT-PAGE-NARROW\n";
        return 2;
    }
    try {
        Glyphs main = readHex(argv[1]);
        for (auto it = main.begin(); it != main.end();) {
            it = it->first >= 0x10000 ? main.erase(it) : std::next(it);
        }
        readOpenType(argv[2], 0x10000, main);
        const Glyphs jp = readHex(argv[3]);
        Glyphs japanese;
        for (const auto& [c, glyph] : jp) {
            const auto found = main.find(c);
            if (c < 0x10000 && (found == main.end() || found->second.rows != glyph.rows)) {
                japanese[c] = glyph;
            }
        }
        const std::string file = buildFile({&main, &japanese});
        writeFile(argv[4], file);
        Glyphs page;
        Glyphs narrow;
        for (const auto& [c, glyph] : main) {
            if (!kitvu::glyphForCharacter(0, c) && !kitvu::glyphForCharacter(1, c)) {
                page[c] = glyph;
                if (inFirstLoad(c)) {
                    narrow[c] = glyph;
                }
            }
        }
        const Glyphs none;
        writeFile(argv[5], buildFile({&page, &none}));
        writeFile(argv[6], buildFile({&none, &japanese}));
        writeFile(argv[7], buildFile({&narrow, &none}));
        std::cout << "mkglyphs: " << main.size() << " glyphs, " << japanese.size()
                  << " Japanese forms, " << file.size() << " bytes\n";
    } catch (const Failure& failure) {
        std::cerr << "mkglyphs: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
