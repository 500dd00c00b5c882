// The whole screen as the program leaves it after start-up and Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "support/fake_host.h"
#include "support/golden.h"

namespace kitvu::test {
namespace {

// 汉字图案制作, a space and 啊.
const std::string eightGlyphTitle = "\xBA\xBA\xD7\xD6\xCD\xBC\xB0\xB8\xD6\xC6\xD7\xF7 \xB0\xA1";

// Both corners are inclusive, so a 16-pixel glyph ends at its start plus 15.
struct Rectangle {
    int x0, y0, x1, y1;
    bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Where the glyphs of the font file land on the start screen with an eight-glyph title.
std::vector<Rectangle> glyphAreas() {
    std::vector<Rectangle> areas;
    for (int i = 1; i <= 8; ++i) {
        areas.push_back({16 * i + 3, 14, 16 * i + 18, 29});
    }
    // The left edges of the eight label glyphs. The box around two of them is not part of any
    // area, so it must look the same with and without glyph data.
    for (const int left : {31, 47, 63, 79, 214, 230, 251, 267}) {
        areas.push_back({left, 383, left + 15, 398});
    }
    areas.push_back({2, 416, 625, 431});  // the strip
    return areas;
}

// Runs the program up to Esc on a font file holding `font`, or on none when it is absent.
Bitmap startScreen(const std::optional<std::string>& font) {
    TemporaryFolder folder;
    if (font) {
        writeFile("kitvu.fnt", *font);
    }
    FakeMachine machine;
    machine.keyboard.type("\x1b");
    const EndOfRun end = runToEnd(machine);
    EXPECT_EQ(end.exitCode, 0);
    // Nothing may be printed even when the font is missing or has no title: that is not an error
    // here.
    EXPECT_EQ(machine.console.out, "");
    // This holds for an absent font too, so the run itself has to leave a file behind.
    EXPECT_TRUE(fileExists("kitvu.fnt"));
    return surfaceBitmap(*end.surface);
}

TEST(StartScreen, WithoutGlyphDataShowsBlankGlyphsAndEverythingElse) {
    const Bitmap full = startScreen(makeFontFile(eightGlyphTitle));
    const std::vector<Rectangle> areas = glyphAreas();
    int inkInGlyphs = 0;
    for (int y = 0; y < full.height; ++y) {
        for (int x = 0; x < full.width; ++x) {
            const bool inGlyph =
                std::any_of(areas.begin(), areas.end(), [&](auto& a) { return a.holds(x, y); });
            inkInGlyphs += inGlyph && full.pixels[static_cast<std::size_t>(y) * full.width + x];
        }
    }
    // If the pattern font left these areas empty, the blank screens below would match it trivially
    // and the test would prove nothing.
    ASSERT_GT(inkInGlyphs, 1000) << "the pattern font should ink the glyph areas";

    struct Case {
        const char* name;
        std::optional<std::string> font;
    };
    // The three ways to have no glyph data: no file, a file of no bytes, and one of 100 zero
    // bytes.
    const Case cases[] = {
        {"missing font file", std::nullopt},
        {"empty font file", std::string()},
        {"font file without its title", std::string(100, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap blank = startScreen(c.font);
        int wrong = 0;
        for (int y = 0; y < full.height; ++y) {
            for (int x = 0; x < full.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * full.width + x;
                const bool inGlyph =
                    std::any_of(areas.begin(), areas.end(), [&](auto& a) { return a.holds(x, y); });
                // Inside the glyph areas each pixel must be clear; outside them it must equal the
                // screen drawn with the pattern font. Mismatches are counted so that a bad screen
                // gives one failure and not thousands.
                wrong += inGlyph ? blank.pixels[i] != 0 : blank.pixels[i] != full.pixels[i];
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(StartScreen, MatchesTheGoldenWithThePatternFont) {
    EXPECT_TRUE(matchesGolden(startScreen(makeFontFile(eightGlyphTitle)), "start_pattern_font"));
}

TEST(StartScreen, MatchesTheGoldenWithTheRealFont) {
    // This font comes from the build, so a build that did not make it skips the test instead of
    // failing it.
    const std::string font = readFile(KITVU_BUILD_DIR "/kitvu.fnt");
    if (font.empty()) {
        GTEST_SKIP() << "no font file was built";
    }
    EXPECT_TRUE(matchesGolden(startScreen(font), "start_real_font"));
}

}  // namespace
}  // namespace kitvu::test
