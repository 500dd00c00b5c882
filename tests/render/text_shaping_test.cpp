// What kitvu render makes of text beyond the font's hanzi, drawn with kitvu.fnt and the glyph
// data of the build: every script at its own width, the full-width forms, Unicode's line
// breaks, invisible characters and combining marks, the Japanese forms, what nothing holds,
// and every glyph of Unifont's plane 0 as Unifont draws it.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "codes/character_width.h"
#include "codes/utf8.h"
#include "font/glyph_characters.h"
#include "font/glyph_choice.h"
#include "render/text_renderer.h"
#include "support/built_fonts.h"

namespace kitvu {
namespace {

RenderOptions plain(int width = 0) {
    RenderOptions options;
    options.ink = "#";
    options.blank = ".";
    options.width = width;
    return options;
}

std::string art(std::string_view text, const RenderOptions& options = plain()) {
    return test::renderWithBuiltFonts(text, options);
}

// Pixels across the first line of art in the pixels style (one character a pixel).
std::size_t pixelsAcross(const std::string& art) {
    return art.find('\n');
}

std::vector<MissingCharacter> missingOf(std::string_view text,
                                        const RenderOptions& options = plain()) {
    TextRenderer renderer(options, test::builtRenderFonts());
    std::string out;
    renderer.begin(out);
    renderer.write(text, out);
    renderer.finish(out);
    return renderer.takeMissing();
}

TEST(TextShaping, EveryScriptDrawsWithNothingMissingAtItsOwnWidth) {
    struct Case {
        const char* text;
        std::size_t pixels;
    };
    const Case cases[] = {
        // Hanzi, kana, hangul and emoji 16 pixels; Latin and the space 8.
        {"你好 Hello こんにちは 안녕 👍", 2 * 16 + 8 + 5 * 8 + 8 + 5 * 16 + 8 + 2 * 16 + 8 + 16},
        {"王鑫 張嘉琪 こんにちは 안녕하세요 Hello, world",
         2 * 16 + 8 + 3 * 16 + 8 + 5 * 16 + 8 + 5 * 16 + 8 + 12 * 8},
        // Ambiguous width: the font's full-width forms; ά, which the font lacks, narrow.
        {"Здравствуйте, Ελληνικά", 19 * 16 + 3 * 8},
        {"— · … “”", 16 + 8 + 16 + 8 + 16 + 8 + 2 * 16},  // as Chinese text writes them
        {"ー々〆", 3 * 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(missingOf(c.text).empty());
        EXPECT_EQ(pixelsAcross(art(c.text)), c.pixels);
    }
}

TEST(TextShaping, ANarrowLetterIsUnifontsEightPixelGlyph) {
    const std::string expected =
        "........\n"
        "........\n"
        "........\n"
        "........\n"
        "...##...\n"
        "..#..#..\n"
        "..#..#..\n"
        ".#....#.\n"
        ".#....#.\n"
        ".######.\n"
        ".#....#.\n"
        ".#....#.\n"
        ".#....#.\n"
        ".#....#.\n"
        "........\n"
        "........\n";
    EXPECT_EQ(art("A"), expected);
}

TEST(TextShaping, FullWidthDrawsAsciiAsItsFullWidthFormsNotTheGb2312Neighbours) {
    RenderOptions full = plain();
    full.fullWidth = true;
    EXPECT_EQ(art("$~ A", full), art("＄～ Ａ"));
    EXPECT_NE(art("$~", full), art("￥￣"));
    EXPECT_TRUE(missingOf("$~", full).empty());
}

TEST(TextShaping, InvisibleCharactersTakeNoSpaceAndAreNoMiss) {
    const char* text = "中\u200B国\u200D\uFEFF\uFE0F\u00AD";
    EXPECT_EQ(art(text), art("中国"));
    EXPECT_TRUE(missingOf(text).empty());
}

TEST(TextShaping, ATabIsSpacesToTheNextStopOfEightSpaces) {
    struct Case {
        const char* text;
        const char* sameAs;
    };
    const Case cases[] = {
        {"a\tb", "a       b"},
        {"\tb", "        b"},
        {"abcdefgh\tb", "abcdefgh        b"},
        {"中\t国", "中      国"},
        {"a\t\tb", "a               b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(art(c.text), art(c.sameAs));
        EXPECT_TRUE(missingOf(c.text).empty());
    }
}

TEST(TextShaping, ACombiningMarkIsDrawnOverTheCharacterBeforeIt) {
    // Composed first (NFC): e and the acute are é, which Unifont holds whole.
    EXPECT_EQ(art("e\u0301"), art("\u00E9"));
    // No composed form: the mark goes over the letter, which keeps its width.
    const std::string marked = art("x\u0308\u0323");
    EXPECT_EQ(pixelsAcross(marked), 8u);
    EXPECT_NE(marked, art("x"));
    EXPECT_TRUE(missingOf("x\u0308\u0323").empty());
    // Hangul jamo compose into their syllable.
    EXPECT_EQ(art("\u1112\u1161\u11AB"), art("한"));
}

TEST(TextShaping, LinesBreakWhereUnicodesRulesAllow) {
    struct Case {
        const char* what;
        const char* text;
        int width;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"CJK between any two characters", "一二三", 32, {"一二", "三"}},
        {"no line starts with 。", "一二三。", 48, {"一二", "三。"}},
        {"no line starts with 」", "一「二」", 48, {"一", "「二」"}},
        {"no line ends with （", "一二（三）", 48, {"一二", "（三）"}},
        {"Latin words kept whole, the space at the break dropped",
         "hello world",
         64,
         {"hello", "world"}},
        {"a word wider than the width broken", "abcdefghij", 40, {"abcde", "fghij"}},
        {"Latin after hanzi", "中文 text", 56, {"中文", "text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected;
        for (const char* line : c.lines) {
            expected += art(line, plain(c.width));
        }
        EXPECT_EQ(art(c.text, plain(c.width)), expected);
    }
}

// libunibreak reads U+FFFF as the end of its text (and asserted when it met one mid-line).
TEST(TextShaping, TheNoncharacterFfffBreaksAsAnyCharacterOfUnknownClass) {
    for (const int width : {24, 40, 72}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(art("ab\uFFFFcd ef\uFFFF gh", plain(width)),
                  art("ab\uFFFEcd ef\uFFFE gh", plain(width)));
    }
}

TEST(TextShaping, TheJapaneseFaceDrawsKanjiInTheirJapaneseForms) {
    RenderOptions japanese = plain();
    japanese.face = FaceChoice::japanese;
    EXPECT_NE(art("直", japanese), art("直"));
    EXPECT_TRUE(missingOf("直か", japanese).empty());
    // Latin is the same in every face.
    EXPECT_EQ(art("A z", japanese), art("A z"));
}

TEST(TextShaping, WhatNoSourceHoldsShowsAsTheBoxAndIsNamed) {
    const char* text = "\uE000\U00030000";  // private use; plane 3, which Unifont leaves out
    EXPECT_EQ(art(text), art("□□"));
    const std::vector<MissingCharacter> missing = missingOf(text);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].value, U'\uE000');
    EXPECT_EQ(missing[1].value, U'\U00030000');
}

bool changedByNfc(char32_t c) {
    const std::string one = utf8::encode(c);
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> composed(
        utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(one.c_str())), &std::free);
    return composed == nullptr || one != reinterpret_cast<const char*>(composed.get());
}

// Unifont's .hex lines as the pixels style draws them: '#' and '.', 16 rows.
std::vector<std::string> hexRows(const std::string& bits, int width) {
    std::vector<std::string> rows(16);
    const int bytes = width / 8;
    for (int r = 0; r < 16; ++r) {
        for (int b = 0; b < bytes; ++b) {
            const int v = std::stoi(bits.substr(static_cast<std::size_t>(2 * (r * bytes + b)), 2),
                                    nullptr, 16);
            for (int x = 0; x < 8; ++x) {
                rows[static_cast<std::size_t>(r)] += (v >> (7 - x)) & 1 ? '#' : '.';
            }
        }
    }
    return rows;
}

// Each character of plane 0 that has a glyph of its own, drawn in one line, against its
// glyph in unifont.hex. kitvu.fnt's records are Unifont's glyphs too; where Unifont's is 8
// pixels wide (the ambiguous-width symbols, Greek and Cyrillic), the font centres it in its
// 16-pixel record. The count of glyphs that differ is the finding; the first is named.
TEST(TextShaping, EveryGlyphOfUnifontHexIsDrawnAsUnifontDrawsIt) {
    std::ifstream in("/usr/share/unifont/unifont.hex");
    ASSERT_TRUE(in) << "unifont.hex is unreadable";
    std::string text;
    std::vector<std::vector<std::string>> expected;
    std::vector<char32_t> characters;
    std::string line;
    while (std::getline(in, line)) {
        const char32_t c =
            static_cast<char32_t>(std::stoul(line.substr(0, line.find(':')), nullptr, 16));
        const std::string bits = line.substr(line.find(':') + 1);
        // · and — show as the full-width marks of the font that Chinese text means by them;
        // what NFC replaces (U+0374, the compatibility ideographs) as what it is replaced by.
        if (characterKind(c) != CharacterKind::graphic || c == U'\u00B7' || c == U'\u2014' ||
            changedByNfc(c)) {
            continue;
        }
        const int width = static_cast<int>(bits.size() / 32 * 8);
        std::vector<std::string> rows = hexRows(bits, width);
        const bool inFont = c != U' ' && chooseGlyph(c, FaceChoice::asTyped).has_value();
        if (inFont && width == 8) {
            for (std::string& row : rows) {
                row = "...." + row + "....";
            }
        }
        utf8::append(text, c);
        characters.push_back(c);
        expected.push_back(std::move(rows));
    }
    const std::string drawn = art(text);
    std::vector<std::string> drawnRows;
    for (std::size_t at = 0; at < drawn.size();) {
        const std::size_t end = drawn.find('\n', at);
        drawnRows.push_back(drawn.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(drawnRows.size(), 16u);
    std::size_t x = 0;
    std::size_t mismatches = 0;
    for (const std::vector<std::string>& glyph : expected) {
        const std::size_t width = glyph[0].size();
        for (std::size_t r = 0; r < 16; ++r) {
            if (drawnRows[r].compare(x, width, glyph[r]) != 0) {
                if (mismatches == 0) {
                    ADD_FAILURE()
                        << "the first glyph that differs is U+" << std::hex
                        << static_cast<unsigned>(
                               characters[static_cast<std::size_t>(&glyph - expected.data())]);
                }
                ++mismatches;
                break;
            }
        }
        x += width;
    }
    EXPECT_GT(expected.size(), 50000u);
    EXPECT_EQ(x, drawnRows[0].size());
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace kitvu
