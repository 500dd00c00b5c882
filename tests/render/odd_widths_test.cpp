// Glyphs that are not whole bytes wide (bitmap strikes of 12 or 15 pixels, the Latin of an
// outline typeface) side by side: each cell style shows exactly their pixels, end to end.
#include <gtest/gtest.h>

#include <map>

#include "render/text_renderer.h"
#include "support/rendered_text.h"

namespace kitvu {
namespace {

using Rows = std::vector<std::string>;

// Glyphs of 3, 5 and 12 pixels, 4 rows each.
const std::map<char32_t, Rows> cells{
    {U'a', {"#.#", ".#.", "#.#", "###"}},
    {U'b', {"##..#", "#.#.#", ".....", "#####"}},
    {U'c', {"#..........#", ".##########.", "#.#.#.#.#.#.", "............"}},
};

class OddWidthSource : public GlyphSource {
  public:
    std::int16_t lineHeight() const override { return 4; }
    bool holds(char32_t c) const override { return cells.count(c) != 0 || c == U'\u25A1'; }
    bool glyph(char32_t c, GlyphBitmap& out) const override {
        const Rows& rows = cells.at(cells.count(c) != 0 ? c : U'a');
        out.width = static_cast<std::int16_t>(rows[0].size());
        out.height = 4;
        out.rows.assign(static_cast<std::size_t>(out.stride()) * 4, 0);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < out.width; ++x) {
                if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') {
                    out.rows[static_cast<std::size_t>(y * out.stride() + x / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
        }
        return true;
    }
};

std::string rendered(const std::string& text, RenderStyle style, bool invert) {
    const OddWidthSource source;
    RenderOptions options;
    options.style = style;
    options.width = 0;
    options.invert = invert;
    if (style == RenderStyle::pixels) {
        options.ink = "#";
        options.blank = ".";
    }
    return test::renderWithSources(text, options, {&source});
}

TEST(OddWidths, EveryPixelShowsEndToEndInEachStyle) {
    // "abcab": 3 + 5 + 12 + 3 + 5 = 28 pixels, no glyph starting on a byte boundary after the
    // first, and a tail of 4 pixels past the last whole byte.
    Rows joined(4);
    for (const char c : std::string("abcab")) {
        for (std::size_t y = 0; y < 4; ++y) {
            joined[y] += cells.at(static_cast<char32_t>(c))[y];
        }
    }
    for (const bool invert : {false, true}) {
        SCOPED_TRACE(invert);
        std::string pixels;
        for (const std::string& row : joined) {
            for (const char p : row) {
                pixels += (p == '#') != invert ? '#' : '.';
            }
            pixels += "\n";
        }
        EXPECT_EQ(rendered("abcab", RenderStyle::pixels, invert), pixels);
        std::string half;
        for (std::size_t y = 0; y < 4; y += 2) {
            for (std::size_t x = 0; x < joined[y].size(); ++x) {
                const bool top = (joined[y][x] == '#') != invert;
                const bool bottom = (joined[y + 1][x] == '#') != invert;
                half += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
            }
            half += "\n";
        }
        EXPECT_EQ(rendered("abcab", RenderStyle::half, invert), half);
    }
}

}  // namespace
}  // namespace kitvu
