// Checks the font file that the build makes against the glyph source it was made from: the
// layout, a handful of known glyphs in both faces, the empty positions and the title.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "font/glyph_addressing.h"

namespace {

// 4418 records of 32 bytes each.
constexpr std::size_t faceBytes = 141376;
constexpr std::size_t titleOffset = 2 * faceBytes;
// 47 lead bytes (0xA1 to 0xA7 and 0xB0 to 0xD7) times 94 trail bytes.
constexpr int faceRecords = 4418;

using Record = std::array<std::uint8_t, 32>;

const std::vector<std::uint8_t>& fontFile() {
    // Read once and shared by all tests. A file that cannot be opened gives an empty vector, which
    // the size check of the first test catches.
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream in(KITVU_BUILD_DIR "/kitvu.fnt", std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// face 1 or 2, glyph 1..4418
Record glyph(int face, int number) {
    Record record{};
    // Glyph 659 starts at 658 * 32 = 21056 in face 1 and at 162432 in face 2. A record that would
    // reach past the end of the file stays all zero instead of being read.
    const std::size_t at = (face - 1) * faceBytes + (number - 1) * record.size();
    if (fontFile().size() >= at + record.size()) {
        std::copy_n(fontFile().begin() + at, record.size(), record.begin());
    }
    return record;
}

bool blank(const Record& record) {
    for (const std::uint8_t byte : record) {
        if (byte != 0) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> rows(const Record& record) {
    std::vector<std::string> out;
    for (int r = 0; r < 16; ++r) {
        // Two bytes make a row, the high one being its left half.
        const int bits = record[2 * r] << 8 | record[2 * r + 1];
        std::string row;
        for (int x = 15; x >= 0; --x) {
            row += (bits >> x & 1) ? '#' : '.';
        }
        out.push_back(row);
    }
    return out;
}

// The wide glyphs of Unifont, read independently of the font builder.
const std::map<char32_t, std::string>& unifont() {
    static const std::map<char32_t, std::string> glyphs = [] {
        std::ifstream sources(KITVU_BUILD_DIR "/tools/mkfont/font_sources.txt");
        std::string path;
        // The first line of this list is the path of the Unifont hex file.
        std::getline(sources, path);
        std::ifstream in(path);
        std::map<char32_t, std::string> out;
        std::string line;
        while (std::getline(in, line)) {
            const auto colon = line.find(':');
            // The colon and 64 hex digits make 65 characters: 32 bytes, a glyph of 16 by 16. Lines
            // of narrower glyphs are shorter and are passed over, so unifontGlyph gives a blank
            // record for them.
            if (colon != std::string::npos && line.size() == colon + 65) {
                out[static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] =
                    line.substr(colon + 1);
            }
        }
        return out;
    }();
    return glyphs;
}

Record unifontGlyph(char32_t code) {
    Record record{};
    const auto found = unifont().find(code);
    if (found != unifont().end()) {
        for (std::size_t i = 0; i < record.size(); ++i) {
            // Byte i comes from the hex digits 2i and 2i + 1.
            record[i] =
                static_cast<std::uint8_t>(std::stoul(found->second.substr(2 * i, 2), nullptr, 16));
        }
    }
    return record;
}

std::string title() {
    std::string text;
    // Stops at the end byte or, when there is none, at the end of the file.
    for (std::size_t at = titleOffset; at < fontFile().size() && fontFile()[at] != 0; ++at) {
        text += static_cast<char>(fontFile()[at]);
    }
    return text;
}

TEST(FontFile, HoldsTwoFacesAndTheTitleWithItsEndByte) {
    ASSERT_GT(fontFile().size(), titleOffset);
    const std::string text = title();
    EXPECT_FALSE(text.empty());
    // Nothing may follow the title but its single zero byte.
    EXPECT_EQ(fontFile().size(), titleOffset + text.size() + 1);
    EXPECT_EQ(fontFile().back(), 0);
}

TEST(FontFile, KnownGlyphsAreUnifontsInBothFaces) {
    ASSERT_FALSE(unifont().empty()) << "the Unifont hex file named by the build is unreadable";
    struct Case {
        const char* what;
        int number;
        char32_t simplified;
        char32_t traditional;
    };
    // Numbers count 94 to a lead byte, skipping the eight leads 0xA8 to 0xAF. 0xBCF2 has 19 leads
    // before it and trail position 81, so it is 94 * 19 + 81 + 1 = 1868.
    const Case cases[] = {
        {"0xB0A1 啊, the first hanzi", 659, U'啊', U'啊'},
        {"0xA3AC full-width comma", 200, U'，', U'，'},
        {"0xA1A4 middle dot, wide in GB2312", 4, U'・', U'・'},
        {"0xBCF2 简", 1868, U'简', U'簡'},
        {"0xCCE5 体", 3359, U'体', U'體'},
        {"0xB9FA 国", 1594, U'国', U'國'},
        {"0xD7F9 座, the last hanzi", 4413, U'座', U'座'},
        // Taiwan's standard forms, where OpenCC's general table gives others (爲 喫 牀 裏 啓).
        {"0xCEAA 为", kitvu::glyphFromCode(0xCE, 0xAA), U'为', U'為'},
        {"0xB3D4 吃", kitvu::glyphFromCode(0xB3, 0xD4), U'吃', U'吃'},
        {"0xB4B2 床", kitvu::glyphFromCode(0xB4, 0xB2), U'床', U'床'},
        {"0xC0EF 里", kitvu::glyphFromCode(0xC0, 0xEF), U'里', U'裡'},
        {"0xC6F4 启", kitvu::glyphFromCode(0xC6, 0xF4), U'启', U'啟'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A code that Unifont lacks gives a blank record, which would match a glyph missing from
        // the font; this check rules that out.
        EXPECT_FALSE(blank(unifontGlyph(c.simplified)));
        EXPECT_EQ(rows(glyph(1, c.number)), rows(unifontGlyph(c.simplified)));
        EXPECT_EQ(rows(glyph(2, c.number)), rows(unifontGlyph(c.traditional)));
    }
}

TEST(FontFile, HalfWidthGlyphsSitInTheMiddleOfTheirRecord) {
    // 0xA6A1, Greek capital alpha, is 8 pixels wide in Unifont.
    const std::vector<std::string> alpha = {
        "................", "................", "................", "................",
        ".......##.......", "......#..#......", "......#..#......", ".....#....#.....",
        ".....#....#.....", ".....######.....", ".....#....#.....", ".....#....#.....",
        ".....#....#.....", ".....#....#.....", "................", "................",
    };
    // 0xA6A1 opens the sixth row of 94, hence 94 * 5 + 1 = 471. Its eight columns stand with four
    // blank ones on either side.
    EXPECT_EQ(rows(glyph(1, 471)), alpha);
    EXPECT_EQ(rows(glyph(2, 471)), alpha);
}

TEST(FontFile, PositionsThatGb2312LeavesEmptyAreBlankInBothFaces) {
    struct Case {
        const char* what;
        int number;
    };
    const Case cases[] = {
        {"0xA2A1, before the numbered symbols", 95},
        {"0xA4F4, after the hiragana", 376},
        {"0xD7FA, after the last hanzi", 4414},
        {"0xD7FE, the last record", 4418},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(blank(glyph(1, c.number)));
        EXPECT_TRUE(blank(glyph(2, c.number)));
    }
}

TEST(FontFile, EveryHanziIsDrawnInBothFacesAndSymbolsAreShared) {
    int differing = 0;
    for (int n = 1; n <= faceRecords; ++n) {
        // These are the 3755 hanzi. The five records after 4413 fall into neither branch below and
        // are left to the test of empty positions.
        const bool hanzi = n >= 659 && n <= 4413;
        if (hanzi) {
            EXPECT_FALSE(blank(glyph(1, n))) << "glyph " << n << " in face 1";
            EXPECT_FALSE(blank(glyph(2, n))) << "glyph " << n << " in face 2";
            differing += glyph(1, n) != glyph(2, n);
        } else if (n < 659) {
            EXPECT_EQ(glyph(1, n), glyph(2, n)) << "symbol glyph " << n;
        }
    }
    // Roughly a third of the level-one hanzi have a distinct traditional form.
    EXPECT_GT(differing, 1000);
    // The two bounds tell a second face that merely repeats the first, with 0 differing, from one
    // whose glyphs differ nearly everywhere.
    EXPECT_LT(differing, 2000);
}

TEST(FontFile, TitleIsAShortGb2312TextOfGlyphsTheFontCarries) {
    const std::string text = title();
    // Each character takes two bytes. The test must stop here on an odd length, or the loop would
    // read a trail byte that is not there.
    ASSERT_EQ(text.size() % 2, 0u);
    EXPECT_LE(text.size() / 2, 8u);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int lead = static_cast<std::uint8_t>(text[i]);
        const int trail = static_cast<std::uint8_t>(text[i + 1]);
        SCOPED_TRACE("title character " + std::to_string(i / 2 + 1));
        // Asserted rather than expected, because the number computed below only makes sense for
        // these ranges.
        ASSERT_TRUE((lead >= 0xA1 && lead <= 0xA7) || (lead >= 0xB0 && lead <= 0xD7));
        ASSERT_TRUE(trail >= 0xA1 && trail <= 0xFE);
        // 0xB0A1 gives 94 * (15 - 8) + 0 + 1 = 659, the first hanzi.
        const int number = 94 * (lead - 0xA1 - (lead >= 0xB0 ? 8 : 0)) + (trail - 0xA1) + 1;
        EXPECT_FALSE(blank(glyph(1, number)));
    }

    iconv_t cd = iconv_open("UTF-8", "GB2312");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // iconv takes a pointer to mutable text and moves it along, so it works on a copy.
    std::string in = text;
    char out[64] = {};
    char* inPtr = in.data();
    char* outPtr = out;
    std::size_t inLeft = in.size();
    // One byte is held back, so the zeroed buffer still ends in a zero for the string comparison.
    std::size_t outLeft = sizeof out - 1;
    EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1));
    EXPECT_EQ(inLeft, 0u);
    iconv_close(cd);
    EXPECT_STREQ(out, "汉字图案制作");
}

}  // namespace
