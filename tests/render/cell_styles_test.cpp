// The cell writer reads glyph rows through tables, a byte or a run of bits at a time, with short
// paths for the common widths: every style must show exactly the cells that a reading pixel by
// pixel gives, for glyphs of every width (whole bytes or not), line heights that do not fill
// the last row of cells, ink inverted and lines padded to an alignment.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "codes/quadrant_blocks.h"
#include "codes/utf8.h"
#include "render/text_renderer.h"
#include "support/rendered_text.h"

namespace kitvu {
namespace {

// Glyphs of random pixels, one width for each letter.
class RandomSource : public GlyphSource {
  public:
    RandomSource(int height, std::vector<int> widths) : height_(height) {
        std::mt19937 random(static_cast<unsigned>(height * 977 + widths.size()));
        for (std::size_t i = 0; i < widths.size(); ++i) {
            GlyphBitmap& glyph = glyphs_[static_cast<char32_t>(U'a' + i)];
            glyph.width = static_cast<std::int16_t>(widths[i]);
            glyph.height = static_cast<std::int16_t>(height);
            glyph.rows.assign(static_cast<std::size_t>(glyph.stride() * height), 0);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < glyph.width; ++x) {
                    if (random() % 2 == 0) {
                        glyph.rows[static_cast<std::size_t>(y * glyph.stride() + x / 8)] |=
                            static_cast<std::uint8_t>(0x80 >> (x % 8));
                    }
                }
            }
        }
        glyphs_[U'\u25A1'] = glyphs_.at(U'a');
    }
    std::int16_t lineHeight() const override { return static_cast<std::int16_t>(height_); }
    bool holds(char32_t c) const override { return glyphs_.count(c) != 0; }
    bool glyph(char32_t c, GlyphBitmap& out) const override {
        if (!holds(c)) {
            return false;
        }
        out = glyphs_.at(c);
        return true;
    }
    const GlyphBitmap& at(char32_t c) const { return glyphs_.at(c); }

  private:
    int height_;
    std::map<char32_t, GlyphBitmap> glyphs_;
};

struct Style {
    RenderStyle style;
    int cellPixels;
    int cellRows;
};

// The text art of `text` read pixel by pixel: each glyph's cells in turn, pixels outside the
// glyph blank whatever the inversion.
std::string readPixelByPixel(const RandomSource& source, const std::string& text, Style style,
                             bool invert, int padding) {
    auto inked = [&](const GlyphBitmap& glyph, int x, int y) {
        if (x >= glyph.width || y >= glyph.height) {
            return false;
        }
        const bool set =
            ((glyph.rows[static_cast<std::size_t>(y * glyph.stride() + x / 8)] >> (7 - x % 8)) &
             1) != 0;
        return set != invert;
    };
    const std::string blank = style.style == RenderStyle::braille ? "\u2800" : " ";
    const std::string lead = style.style == RenderStyle::wide ? blank + blank : blank;
    std::string art;
    for (int top = 0; top < source.lineHeight(); top += style.cellRows) {
        for (int i = 0; i < padding; ++i) {
            art += lead;
        }
        for (const char letter : text) {
            if (letter < 'a') {
                continue;  // a byte of the zero-width space: no cells
            }
            const GlyphBitmap& glyph = source.at(static_cast<char32_t>(letter));
            for (int x = 0; x < glyph.width; x += style.cellPixels) {
                auto p = [&](int dx, int dy) { return inked(glyph, x + dx, top + dy) ? 1 : 0; };
                switch (style.style) {
                    case RenderStyle::pixels:
                        art += p(0, 0) ? "+" : " ";
                        break;
                    case RenderStyle::wide:
                        art += p(0, 0) ? "\u2588\u2588" : "  ";
                        break;
                    case RenderStyle::half: {
                        static const char* const halves[] = {" ", "\u2584", "\u2580", "\u2588"};
                        art += halves[p(0, 0) << 1 | p(0, 1)];
                        break;
                    }
                    case RenderStyle::quadrant: {
                        const int quadrants = p(0, 0) | p(1, 0) << 1 | p(0, 1) << 2 | p(1, 1) << 3;
                        art +=
                            quadrants == 0
                                ? blank
                                : utf8::encode(quadrantBlocks[static_cast<std::size_t>(quadrants)]);
                        break;
                    }
                    case RenderStyle::braille: {
                        const int dots = p(0, 0) | p(0, 1) << 1 | p(0, 2) << 2 | p(1, 0) << 3 |
                                         p(1, 1) << 4 | p(1, 2) << 5 | p(0, 3) << 6 | p(1, 3) << 7;
                        art +=
                            dots == 0 ? blank : utf8::encode(static_cast<char32_t>(0x2800 + dots));
                        break;
                    }
                }
            }
        }
        art += "\n";
    }
    return art;
}

std::string rendered(const RandomSource& source, const std::string& text, RenderStyle style,
                     bool invert, int width, RenderAlign align) {
    RenderOptions options;
    options.style = style;
    options.invert = invert;
    options.width = width;
    options.align = align;
    return test::renderWithSources(text, options, {&source});
}

TEST(CellStyles, EveryStyleShowsThePixelsOfGlyphsOfEveryWidth) {
    const Style styles[] = {{RenderStyle::pixels, 1, 1},
                            {RenderStyle::wide, 1, 1},
                            {RenderStyle::half, 1, 2},
                            {RenderStyle::quadrant, 2, 2},
                            {RenderStyle::braille, 2, 4}};
    // Whole bytes (the 8- and 16-pixel glyphs of the bitmap fonts, 24, 32, 48), and not.
    const std::vector<int> wholeBytes = {8, 16, 24, 32, 48, 16, 8};
    const std::vector<int> mixed = {12, 16, 5, 8, 13, 24, 1, 33};
    std::mt19937 random(9);
    for (const int height : {16, 15, 12, 13, 24}) {
        for (const std::vector<int>& widths : {wholeBytes, mixed}) {
            const RandomSource source(height, widths);
            std::string text;
            for (int i = 0; i < 12; ++i) {
                text += static_cast<char>('a' + random() % widths.size());
                if (i % 5 == 2) {
                    text += "\u200B";  // invisible: a glyph of no width and no rows
                }
            }
            for (const Style& style : styles) {
                for (const bool invert : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "height " << height << ", text " << text << ", style "
                                 << static_cast<int>(style.style) << ", invert " << invert);
                    EXPECT_EQ(rendered(source, text, style.style, invert, 0, RenderAlign::left),
                              readPixelByPixel(source, text, style, invert, 0));
                    // Right-aligned within a width it fits: the lead is blank cells.
                    int cells = 0;
                    for (const char letter : text) {
                        if (letter < 'a') {
                            continue;
                        }
                        const int w = source.at(static_cast<char32_t>(letter)).width;
                        cells += (w + style.cellPixels - 1) / style.cellPixels;
                    }
                    const int columns = style.style == RenderStyle::wide ? 2 : 1;
                    EXPECT_EQ(rendered(source, text, style.style, invert, (cells + 7) * columns,
                                       RenderAlign::right),
                              readPixelByPixel(source, text, style, invert, 7));
                }
            }
        }
    }
}

}  // namespace
}  // namespace kitvu
