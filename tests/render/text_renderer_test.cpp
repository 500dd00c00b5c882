// Text in, art out, with the font the build made: a table of texts and options against the
// expected files in tests/data/render/ (KITVU_RECORD_GOLDEN=1 writes them instead), the text
// arriving in pieces cut anywhere, and what the font lacks.
#include "render/text_renderer.h"

#include "support/built_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kitvu {
namespace {

using test::builtFont;

std::string render(std::string_view text, const RenderOptions& options) {
    return test::renderWithBuiltFonts(text, options);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Case {
    const char* name;  // the expected file: tests/data/render/NAME.txt
    const char* text;
    RenderOptions options;
};

RenderOptions with(void (*change)(RenderOptions&)) {
    RenderOptions options;
    change(options);
    return options;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"cjk_line", "你好世界", {}},
        {"mixed_ascii", "Hi, 世界!", with([](RenderOptions& o) { o.width = 0; })},
        {"traditional_face", "汉字",
         with([](RenderOptions& o) { o.face = FaceChoice::traditional; })},
        {"traditional_as_typed", "漢字", {}},
        {"simplified_face", "漢字",
         with([](RenderOptions& o) { o.face = FaceChoice::simplified; })},
        {"unknown_character", "a€", {}},
        {"wrapping", "一二三四五六", with([](RenderOptions& o) { o.width = 50; })},
        {"align_center", "一二", with([](RenderOptions& o) {
             o.width = 64;
             o.align = RenderAlign::center;
             o.trim = true;
             o.ink = "#";
             o.blank = ".";
         })},
        {"align_right", "一", with([](RenderOptions& o) {
             o.width = 40;
             o.align = RenderAlign::right;
             o.trim = true;
         })},
        {"two_lines", "一\n\n二", with([](RenderOptions& o) { o.trim = true; })},
        {"style_wide", "中", with([](RenderOptions& o) { o.style = RenderStyle::wide; })},
        {"style_half", "中文", with([](RenderOptions& o) { o.style = RenderStyle::half; })},
        {"style_quadrant", "中文", with([](RenderOptions& o) { o.style = RenderStyle::quadrant; })},
        {"style_braille", "中文", with([](RenderOptions& o) { o.style = RenderStyle::braille; })},
        {"invert", "十", with([](RenderOptions& o) {
             o.invert = true;
             o.ink = "#";
             o.blank = ".";
             o.style = RenderStyle::half;
         })},
        {"trim_crlf", "十", with([](RenderOptions& o) {
             o.trim = true;
             o.crlf = true;
         })},
        {"format_html", "<十>", with([](RenderOptions& o) {
             o.format = RenderFormat::html;
             o.ink = "&";
             o.trim = true;
         })},
        {"format_svg", "十一", with([](RenderOptions& o) {
             o.format = RenderFormat::svg;
             o.trim = true;
         })},
    };
    return all;
}

TEST(TextRenderer, EachCaseGivesItsExpectedFile) {
    const bool record = std::getenv("KITVU_RECORD_GOLDEN") != nullptr;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(KITVU_TEST_DATA "/render/") + c.name + ".txt";
        const std::string art = render(c.text, c.options);
        if (record) {
            std::ofstream(path, std::ios::binary) << art;
            continue;
        }
        EXPECT_EQ(art, readFile(path)) << "see " << path;
    }
}

TEST(TextRenderer, TextCutIntoPiecesAnywhereGivesTheSameArt) {
    const std::string text = "Hi 汉字\n\xF0\x9F\x98\x80 ok\xE4\xB8\n中";
    for (const RenderStyle style : {RenderStyle::pixels, RenderStyle::braille}) {
        RenderOptions options;
        options.style = style;
        options.width = 40;
        const std::string whole = renderText(text, options, builtFont());
        for (std::size_t piece = 1; piece <= 4; ++piece) {
            SCOPED_TRACE(testing::Message() << "pieces of " << piece);
            TextRenderer renderer(options, builtFont());
            std::string out;
            renderer.begin(out);
            for (std::size_t at = 0; at < text.size(); at += piece) {
                renderer.write(std::string_view(text).substr(at, piece), out);
            }
            renderer.finish(out);
            EXPECT_EQ(out, whole);
        }
    }
}

// A long line goes out in pieces as its rows are made; what the pieces make is the art of the
// line made at once, and no piece holds more than a few glyphs' art. Blanks at a piece's end
// are held until ink follows, so trimming still cuts only the end of a row.
TEST(TextRenderer, ALongLineGoesOutInPiecesThatMakeTheSameArt) {
    std::string text;
    for (int i = 0; i < 2500; ++i) {
        text += i % 700 < 350 ? " " : "\xe4\xb8\x80";  // runs of blanks across the pieces
    }
    text += std::string(3000, ' ');
    for (const bool trim : {false, true}) {
        for (const RenderStyle style : {RenderStyle::pixels, RenderStyle::braille}) {
            if (trim && style == RenderStyle::braille) {
                continue;  // trimmed, braille cells start at the first inked row: not cut by hand
            }
            SCOPED_TRACE(std::string(trim ? "trimmed, " : "") +
                         (style == RenderStyle::pixels ? "pixels" : "braille"));
            RenderOptions options;
            options.width = 0;
            options.trim = trim;
            options.style = style;
            TextRenderer renderer(options, builtFont());
            std::string handedOn;
            std::size_t largest = 0;
            renderer.setHandOn([&](std::string& made) {
                largest = std::max(largest, made.size());
                handedOn += made;
                made.clear();
            });
            std::string out;
            renderer.begin(out);
            renderer.write(text, out);
            renderer.finish(out);
            handedOn += out;

            // The same art, made the slow way: untrimmed, then each row cut by hand (the glyph,
            // 一, shows ink in one pixel row only, so every other row goes).
            RenderOptions untrimmed = options;
            untrimmed.trim = false;
            std::string expected = renderText(text, untrimmed, builtFont());
            if (trim) {
                const std::string blank = style == RenderStyle::braille ? "\u2800" : " ";
                std::string cut;
                std::size_t start = 0;
                while (start < expected.size()) {
                    const std::size_t end = expected.find('\n', start);
                    std::string row = expected.substr(start, end - start);
                    while (row.size() >= blank.size() &&
                           row.compare(row.size() - blank.size(), blank.size(), blank) == 0) {
                        row.resize(row.size() - blank.size());
                    }
                    cut += row.empty() ? "" : row + "\n";  // blank rows above and below go
                    start = end + 1;
                }
                expected = cut;
            }
            EXPECT_TRUE(handedOn == expected)
                << handedOn.size() << " bytes, not " << expected.size() << ", apart from byte "
                << std::mismatch(handedOn.begin(), handedOn.end(), expected.begin()).first -
                       handedOn.begin();
            EXPECT_LT(largest, 64 * 1024U);
        }
    }
}

TEST(TextRenderer, WhatTheFontLacksShowsAsTheBoxAndIsNamedOnce) {
    TextRenderer renderer({}, builtFont());
    std::string out;
    renderer.write("€\xFF€□\xE4\xB8", out);
    renderer.finish(out);
    const std::vector<MissingCharacter> missing = renderer.takeMissing();
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_FALSE(missing[0].invalidByte);
    EXPECT_EQ(missing[0].value, U'€');
    EXPECT_TRUE(missing[1].invalidByte);
    EXPECT_EQ(missing[1].value, 0xFFu);
    EXPECT_TRUE(missing[2].invalidByte);  // a sequence cut off by the end of the text
    EXPECT_EQ(missing[2].value, 0xE4u);
    EXPECT_TRUE(renderer.anyMissing());
    // Five boxes: the euro sign twice, the stray byte, the real box and the cut-off sequence.
    EXPECT_EQ(out, renderText("□□□□□", {}, builtFont()));
}

TEST(TextRenderer, WrappingKeepsWholeGlyphsAndNeverLeavesALineEmpty) {
    RenderOptions options;
    options.ink = "#";
    options.width = 31;  // less than two hanzi
    const std::string art = renderText("一二", options, builtFont());
    const std::string first = renderText("一", options, builtFont());
    const std::string second = renderText("二", options, builtFont());
    EXPECT_EQ(art, first + second);
    options.width = 3;  // less than one hanzi: still one per block
    EXPECT_EQ(renderText("一二", options, builtFont()), first + second);
}

TEST(TextRenderer, TheSpaceIsABlankHalfAHanziWide) {
    RenderOptions options;
    options.width = 0;
    const std::string art = renderText(" ", options, builtFont());
    EXPECT_EQ(art, [] {
        std::string rows;
        for (int i = 0; i < 16; ++i) {
            rows += "        \n";
        }
        return rows;
    }());
}

TEST(TextRenderer, ColumnsCountWideCharactersTwice) {
    EXPECT_EQ(terminalColumns("#"), 1);
    EXPECT_EQ(terminalColumns("██"), 2);
    EXPECT_EQ(terminalColumns("汉"), 2);
    EXPECT_EQ(terminalColumns("a汉b"), 4);
}

TEST(FontImage, OnlyBothWholeFacesServeAsAFont) {
    EXPECT_FALSE(fontImageProblem(builtFont()));
    EXPECT_TRUE(fontImageProblem(FontImage{std::vector<std::uint8_t>(282751)}));
    EXPECT_FALSE(fontImageProblem(FontImage{std::vector<std::uint8_t>(282752)}));
    EXPECT_TRUE(fontImageProblem(FontImage{std::vector<std::uint8_t>(4u << 20)}));
}

}  // namespace
}  // namespace kitvu
