// Builds kitvu.fnt: two faces of 4,418 glyphs of 16 x 16 pixels in GB2312 order (symbol rows
// 0xA1..0xA7, then the level-one hanzi rows 0xB0..0xD7, 94 positions each), the first in
// simplified forms, the second with every hanzi replaced by its traditional form as Taiwan's
// standard writes it (OpenCC's s2tw: 為, 吃, 床, 裡, not 爲, 喫, 牀, 裏), followed by
// a GB2312 title ended by 0x00. The glyphs come from GNU Unifont, the code conversion from
// glibc's iconv, the traditional forms from OpenCC. Any missing data is an error: the tool
// never writes a font with blank glyphs in place of data it could not read. In the same run it
// writes the glyph character table (a C++ source compiled into kitvu_font): what character each
// record stands for, the hash of each record, and each face's records sorted by character.
#include <iconv.h>
#include <opencc.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "codes/utf8.h"

namespace {

constexpr int recordBytes = 32;
constexpr int rowCells = 94;
constexpr int faceRecords = 47 * rowCells;
constexpr long faceBytes = static_cast<long>(faceRecords) * recordBytes;

// "汉字图案制作", chosen so that every glyph lies in the level-one rows the font carries.
constexpr char title[] = "\xBA\xBA\xD7\xD6\xCD\xBC\xB0\xB8\xD6\xC6\xD7\xF7";

using Record = std::array<std::uint8_t, recordBytes>;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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

// An 8-pixel glyph is centred in the 16-pixel record, so half-width symbols do not hug the
// left edge of their cell.
std::optional<Record> parseGlyph(const std::string& hex) {
    if (hex.size() != 32 && hex.size() != 64) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]);
        const int lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    Record record{};
    for (int row = 0; row < 16; ++row) {
        if (bytes.size() == 32) {
            record[2 * row] = bytes[2 * row];
            record[2 * row + 1] = bytes[2 * row + 1];
        } else {
            record[2 * row] = static_cast<std::uint8_t>(bytes[row] >> 4);
            record[2 * row + 1] = static_cast<std::uint8_t>(bytes[row] << 4);
        }
    }
    return record;
}

std::unordered_map<char32_t, Record> readUnifont(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw Failure(path + ": cannot open the Unifont hex file");
    }
    std::unordered_map<char32_t, Record> glyphs;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        const std::size_t colon = line.find(':');
        std::optional<Record> glyph;
        char32_t code = 0;
        if (colon != std::string::npos && colon > 0 && colon <= 6) {
            try {
                code = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
                glyph = parseGlyph(line.substr(colon + 1));
            } catch (const std::exception&) {
                glyph.reset();
            }
        }
        if (!glyph) {
            throw Failure(path + ":" + std::to_string(lineNumber) + ": not a Unifont hex line");
        }
        glyphs[code] = *glyph;
    }
    if (glyphs.empty()) {
        throw Failure(path + ": no glyphs in the Unifont hex file");
    }
    return glyphs;
}

// Decodes text that must be exactly one code point; anything else gives nothing.
std::optional<char32_t> singleCodePoint(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const kitvu::utf8::Decoded decoded = kitvu::utf8::decodeFirst(text);
    if (decoded.status != kitvu::utf8::Status::ok || decoded.length != text.size()) {
        return std::nullopt;
    }
    return decoded.character;
}

class Gb2312Decoder {
  public:
    Gb2312Decoder() : cd_(iconv_open("UTF-32LE", "EUC-CN")) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw Failure("iconv has no EUC-CN (GB2312) converter");
        }
    }
    ~Gb2312Decoder() { iconv_close(cd_); }
    Gb2312Decoder(const Gb2312Decoder&) = delete;
    Gb2312Decoder& operator=(const Gb2312Decoder&) = delete;

    // Nothing for a position that GB2312 leaves empty.
    std::optional<char32_t> decode(int lead, int trail) {
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        unsigned char out[8] = {};
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = sizeof in;
        std::size_t outLeft = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        const std::size_t done = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        if (done == static_cast<std::size_t>(-1) || inLeft != 0 || outLeft != 4) {
            return std::nullopt;
        }
        return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
    }

  private:
    iconv_t cd_;
};

class TraditionalForms {
  public:
    explicit TraditionalForms(const std::string& config) {
        if (!std::filesystem::is_regular_file(config)) {
            throw Failure(config + ": OpenCC configuration not found");
        }
        cc_ = opencc_open(config.c_str());
        if (cc_ == reinterpret_cast<opencc_t>(-1)) {
            throw Failure(config + ": OpenCC cannot load it: " + opencc_error());
        }
    }
    ~TraditionalForms() { opencc_close(cc_); }
    TraditionalForms(const TraditionalForms&) = delete;
    TraditionalForms& operator=(const TraditionalForms&) = delete;

    // Converting one character alone keeps the phrase tables out of it and leaves the first
    // candidate of the character table; a character without a traditional form comes back as
    // it went in.
    char32_t of(char32_t simplified) {
        const std::string in = kitvu::utf8::encode(simplified);
        char* converted = opencc_convert_utf8(cc_, in.c_str(), in.size());
        if (converted == nullptr) {
            throw Failure("OpenCC failed on U+" + hex(simplified) + ": " + opencc_error());
        }
        const std::string out = converted;
        opencc_convert_utf8_free(converted);
        const std::optional<char32_t> c = singleCodePoint(out);
        if (!c) {
            throw Failure("OpenCC turned U+" + hex(simplified) + " into \"" + out +
                          "\", not one character");
        }
        return *c;
    }

    static std::string hex(char32_t c) {
        char text[16];
        std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(c));
        return text;
    }

  private:
    opencc_t cc_;
};

std::vector<int> leadBytes() {
    std::vector<int> leads;
    for (int lead = 0xA1; lead <= 0xA7; ++lead) {
        leads.push_back(lead);
    }
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        leads.push_back(lead);
    }
    return leads;
}

// Written aside and renamed, so that a failed run never leaves a half file behind that a later
// build would take as done.
void writeWhole(const std::string& outPath, const std::string& bytes) {
    const std::string partPath = outPath + ".part";
    {
        std::ofstream out(partPath, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::remove(partPath.c_str());
            throw Failure(outPath + ": cannot write it");
        }
    }
    std::error_code error;
    std::filesystem::rename(partPath, outPath, error);
    if (error) {
        std::remove(partPath.c_str());
        throw Failure(outPath + ": " + error.message());
    }
}

std::uint64_t fnv1a(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    }
    return hash;
}

// The glyph character table as C++ (src/font/glyph_table_data.h declares it). characters holds
// [face][record] the character each record stands for, 0 for an empty position.
std::string characterTableSource(const std::vector<std::uint8_t>& font,
                                 const std::vector<char32_t> (&characters)[2]) {
    std::string out =
        "// Made by tools/mkfont together with kitvu.fnt; do not edit.\n"
        "#include \"font/glyph_table_data.h\"\n\n"
        "namespace kitvu::glyph_table {\n\n";
    char text[64];
    out += "const char32_t characters[2][4418] = {\n";
    for (int face = 0; face < 2; ++face) {
        out += "{";
        for (int record = 0; record < faceRecords; ++record) {
            std::snprintf(text, sizeof text, "%s0x%X", record % 12 == 0 ? "\n" : " ",
                          static_cast<unsigned>(characters[face][record]));
            out += text;
            out += ',';
        }
        out += "\n},\n";
    }
    out += "};\n\nconst std::uint64_t hashes[2][4418] = {\n";
    for (int face = 0; face < 2; ++face) {
        out += "{";
        for (int record = 0; record < faceRecords; ++record) {
            const std::uint8_t* bytes = font.data() + face * faceBytes + record * recordBytes;
            std::snprintf(text, sizeof text, "%s0x%016llXULL,", record % 4 == 0 ? "\n" : " ",
                          static_cast<unsigned long long>(fnv1a(bytes, recordBytes)));
            out += text;
        }
        out += "\n},\n";
    }
    out += "};\n\n";
    std::size_t counts[2] = {};
    // The same records as pages of 256 characters of the first plane, for a look-up that is
    // one read: page 0 holds no record and stands for every page that would hold none; the
    // faces share pages that are alike.
    std::vector<std::array<int, 256>> pages(1, std::array<int, 256>{});
    std::map<std::array<int, 256>, std::size_t> pageNumbers{{pages[0], 0}};
    std::array<std::array<std::size_t, 256>, 2> pageOf{};
    for (int face = 0; face < 2; ++face) {
        // A character's own position wins over another record that stands for it too (two
        // simplified forms that share one traditional form), else the first record.
        std::map<char32_t, int> records;
        for (int record = 0; record < faceRecords; ++record) {
            const char32_t c = characters[face][record];
            if (c != 0 && characters[0][record] == c) {
                records[c] = record;
            }
        }
        for (int record = 0; record < faceRecords; ++record) {
            const char32_t c = characters[face][record];
            if (c != 0) {
                records.try_emplace(c, record);
            }
        }
        std::vector<std::array<int, 256>> facePages(256, std::array<int, 256>{});
        for (const auto& [c, record] : records) {
            if (c < 0x10000) {
                facePages[c >> 8][c & 0xFF] = record + 1;
            }
        }
        for (std::size_t high = 0; high < 256; ++high) {
            const auto [found, added] = pageNumbers.try_emplace(facePages[high], pages.size());
            if (added) {
                pages.push_back(facePages[high]);
            }
            pageOf[face][high] = found->second;
        }
        // The sorted records hold only the characters beyond the first plane, which the pages
        // do not: the first plane's would be 70 KB of the program for nothing (a fifth of the
        // browser build). An array is never empty: a list without one holds a sentinel that
        // the count leaves out.
        std::snprintf(text, sizeof text, "const CharacterRecord face%dByCharacter[] = {", face);
        out += text;
        int item = 0;
        for (const auto& [c, record] : records) {
            if (c < 0x10000) {
                continue;
            }
            std::snprintf(text, sizeof text, "%s{0x%X, %d},", item++ % 6 == 0 ? "\n" : " ",
                          static_cast<unsigned>(c), record + 1);
            out += text;
        }
        counts[face] = static_cast<std::size_t>(item);
        out += item == 0 ? "{0, 0}};\n" : "\n};\n";
    }
    std::snprintf(text, sizeof text, "const std::size_t byCharacterCount[2] = {%zu, %zu};\n",
                  counts[0], counts[1]);
    out += "const CharacterRecord* const byCharacter[2] = {face0ByCharacter, face1ByCharacter};\n";
    out += text;
    out += "\nconst std::uint16_t planeZeroPage[2][256] = {\n";
    for (int face = 0; face < 2; ++face) {
        out += "{";
        for (std::size_t high = 0; high < 256; ++high) {
            std::snprintf(text, sizeof text, "%s%zu,", high % 16 == 0 ? "\n" : " ",
                          pageOf[face][high]);
            out += text;
        }
        out += "\n},\n";
    }
    std::snprintf(text, sizeof text, "};\n\nconst std::int16_t pageRecords[%zu][256] = {\n",
                  pages.size());
    out += text;
    for (const std::array<int, 256>& page : pages) {
        out += "{";
        for (std::size_t low = 0; low < 256; ++low) {
            std::snprintf(text, sizeof text, "%s%d,", low % 16 == 0 ? "\n" : " ", page[low]);
            out += text;
        }
        out += "\n},\n";
    }
    out += "};\n";
    out += "\n}  // namespace kitvu::glyph_table\n";
    return out;
}

void writeFont(const std::string& unifontPath, const std::string& openccConfig,
               const std::string& outPath, const std::string& tablePath) {
    const auto glyphs = readUnifont(unifontPath);
    Gb2312Decoder gb2312;
    TraditionalForms traditional(openccConfig);

    std::vector<std::uint8_t> font(2 * faceBytes, 0);
    std::vector<char32_t> characters[2] = {std::vector<char32_t>(faceRecords, 0),
                                           std::vector<char32_t>(faceRecords, 0)};
    int record = 0;
    int drawn = 0;
    int changed = 0;
    for (const int lead : leadBytes()) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail, ++record) {
            const std::optional<char32_t> simplified = gb2312.decode(lead, trail);
            if (!simplified) {
                continue;
            }
            const char32_t traditionalForm =
                lead >= 0xB0 ? traditional.of(*simplified) : *simplified;
            const char32_t faces[2] = {*simplified, traditionalForm};
            for (int face = 0; face < 2; ++face) {
                const auto glyph = glyphs.find(faces[face]);
                if (glyph == glyphs.end()) {
                    throw Failure(unifontPath + ": no glyph for U+" +
                                  TraditionalForms::hex(faces[face]));
                }
                const long at = face * faceBytes + static_cast<long>(record) * recordBytes;
                std::copy(glyph->second.begin(), glyph->second.end(), font.begin() + at);
                characters[face][record] = faces[face];
            }
            ++drawn;
            changed += traditionalForm != *simplified;
        }
    }

    std::string fontBytes(font.begin(), font.end());
    fontBytes.append(title, sizeof title);  // with its ending 0x00
    writeWhole(outPath, fontBytes);
    writeWhole(tablePath, characterTableSource(font, characters));
    std::cout << outPath << ": " << drawn << " of " << faceRecords << " positions drawn, "
              << changed << " in traditional form\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: mkfont UNIFONT.hex OPENCC-s2tw.json OUT.fnt OUT-TABLE.cpp\n";
        return 2;
    }
    try {
        writeFont(argv[1], argv[2], argv[3], argv[4]);
    } catch (const std::exception& failure) {
        std::cerr << "mkfont: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
