// Small outlines keep their strokes. The measure of a break: a glyph drawn at a small size has
// more pieces of ink (8-connected) than the same glyph drawn at 64 pixels and brought down to
// the size, where every pixel that the big drawing covers for an eighth or more is ink. Strokes
// that run together at a small size only lower the count; a stroke that falls apart between
// pixels' centres raises it, and that is what a reader sees as specks.
#include <gtest/gtest.h>

#include <vector>

#include "font/glyph_cells.h"
#include "platform/typefaces/freetype_source.h"
#include "support/test_fonts.h"

namespace kitvu {
namespace {

struct Ink {
    int width = 0;
    int height = 0;
    std::vector<char> at;  // row by row, 1 for ink
};

Ink inkOf(const GlyphBitmap& cell) {
    Ink ink{cell.width, cell.height, {}};
    for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
            ink.at.push_back(cellPixel(cell, x, y) ? 1 : 0);
        }
    }
    return ink;
}

// The big drawing brought down to `size`: the share of each small pixel that its ink covers.
Ink broughtDown(const Ink& big, int bigSize, int size) {
    const int width = (big.width * size + bigSize - 1) / bigSize;
    const int height = (big.height * size + bigSize - 1) / bigSize;
    std::vector<int> covered(static_cast<std::size_t>(width * height), 0);
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) {
            if (big.at[static_cast<std::size_t>(y * big.width + x)] != 0) {
                const int smallX = (2 * x + 1) * size / (2 * bigSize);
                const int smallY = (2 * y + 1) * size / (2 * bigSize);
                ++covered[static_cast<std::size_t>(smallY * width + smallX)];
            }
        }
    }
    const double whole = static_cast<double>(bigSize * bigSize) / (size * size);
    Ink out{width, height, {}};
    for (const int pixels : covered) {
        out.at.push_back(pixels >= whole / 8 ? 1 : 0);
    }
    return out;
}

int pieces(Ink ink) {
    int count = 0;
    std::vector<int> stack;
    for (int start = 0; start < ink.width * ink.height; ++start) {
        if (ink.at[static_cast<std::size_t>(start)] == 0) {
            continue;
        }
        ++count;
        ink.at[static_cast<std::size_t>(start)] = 0;
        stack = {start};
        while (!stack.empty()) {
            const int here = stack.back();
            stack.pop_back();
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = here % ink.width + dx;
                    const int y = here / ink.width + dy;
                    const int next = y * ink.width + x;
                    if (x >= 0 && y >= 0 && x < ink.width && y < ink.height &&
                        ink.at[static_cast<std::size_t>(next)] != 0) {
                        ink.at[static_cast<std::size_t>(next)] = 0;
                        stack.push_back(next);
                    }
                }
            }
        }
    }
    return count;
}

std::unique_ptr<FreeTypeSource> sourceOf(const std::string& file, int index, int size) {
    std::string problem;
    auto source =
        FreeTypeSource::open(FreeTypeLibrary::start(), file, index, size, {size, 0, 0}, problem);
    EXPECT_NE(source, nullptr) << file << ": " << problem;
    return source;
}

TEST(StrokeBreaks, KaiAndHeiOutlinesAtTwelveToSixteenPixelsKeepTheirStrokes) {
    // The lines of the Lantingji Xu's opening whose strokes one bit broke into specks: 永和九年，
    // 岁在癸丑. A few pieces more than the big drawing over the eight glyphs and three sizes
    // are let pass (the dot of 永 stands apart at 12 in Kai, as the pen drew it, and the
    // measure cannot tell); the outlines drawn in one bit as they are had 9 in Kai, 20 in Hei.
    const std::u32string glyphs = U"永岁在癸和九年丑";
    struct Font {
        const char* name;
        std::string file;
        int index;
    };
    const Font fonts[] = {{"AR PL UKai CN", test::ukaiFile, 0},
                          {"WenQuanYi Zen Hei", test::zenHeiFile, 0}};
    for (const Font& font : fonts) {
        const auto big = sourceOf(font.file, font.index, 64);
        ASSERT_NE(big, nullptr);
        SCOPED_TRACE(font.name);
        int breaks = 0;
        for (const int size : {12, 14, 16}) {
            SCOPED_TRACE(size);
            const auto small = sourceOf(font.file, font.index, size);
            ASSERT_NE(small, nullptr);
            ASSERT_FALSE(small->drawsFromStrike());
            for (const char32_t c : glyphs) {
                GlyphBitmap bigCell;
                GlyphBitmap smallCell;
                ASSERT_TRUE(big->glyph(c, bigCell));
                ASSERT_TRUE(small->glyph(c, smallCell));
                const int expected = pieces(broughtDown(inkOf(bigCell), 64, size));
                breaks += std::max(0, pieces(inkOf(smallCell)) - expected);
            }
        }
        EXPECT_LE(breaks, 3);
    }
}

}  // namespace
}  // namespace kitvu
