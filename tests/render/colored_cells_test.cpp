// Coloured cell rows, however the writer puts them together, say what a cell-by-cell reading
// of the art says: each ink cell in the colour of its place, a code only where the colour
// changes, and every coloured line back to the default.
#include <gtest/gtest.h>

#include <random>

#include "codes/utf8.h"
#include "render/color_codes.h"
#include "render/color_plan.h"
#include "render/text_renderer.h"
#include "support/rendered_text.h"

namespace kitvu {
namespace {

constexpr int glyphHeight = 16;

// Glyphs of random pixels (the same every run), 16 across; 'n' is 12 across, so that a row
// also holds glyphs that are not whole bytes wide.
class RandomSource : public GlyphSource {
  public:
    std::int16_t lineHeight() const override { return glyphHeight; }
    bool holds(char32_t c) const override { return c >= U'a' && c <= U'z'; }
    bool glyph(char32_t c, GlyphBitmap& out) const override {
        std::mt19937 random(static_cast<unsigned>(c));
        out.width = c == U'n' ? 12 : 16;
        out.height = glyphHeight;
        out.rows.assign(static_cast<std::size_t>(out.stride() * glyphHeight), 0);
        for (std::uint8_t& byte : out.rows) {
            // Sparse, dense and mixed rows alike.
            const unsigned a = random() & 0xFF;
            const unsigned b = random() & 0xFF;
            byte = static_cast<std::uint8_t>(c % 3 == 0 ? a & b : c % 3 == 1 ? a | b : a);
        }
        if (out.width % 8 != 0) {
            for (int y = 0; y < glyphHeight; ++y) {
                out.rows[static_cast<std::size_t>(y * out.stride() + 1)] &= 0xF0;
            }
        }
        return true;
    }
};

// The pixels of "text" side by side, as the writer's art shows them (inverted or not).
std::vector<std::vector<bool>> shownPixels(const std::string& text, bool invert) {
    const RandomSource source;
    std::vector<std::vector<bool>> rows(glyphHeight);
    for (const char c : text) {
        GlyphBitmap glyph;
        source.glyph(static_cast<char32_t>(c), glyph);
        for (int y = 0; y < glyphHeight; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                const bool bit =
                    (glyph.rows[static_cast<std::size_t>(y * glyph.stride() + x / 8)] >>
                     (7 - x % 8)) &
                    1;
                rows[static_cast<std::size_t>(y)].push_back(bit != invert);
            }
        }
    }
    return rows;
}

// One line of art, read cell by cell.
std::string expectedLine(const std::string& text, RenderStyle style, bool invert,
                         const ColorOptions& color, ColorDepth depth, ColorSyntax syntax) {
    const auto pixels = shownPixels(text, invert);
    const ColorPlan plan(color, Paper::terminal,
                         syntax == ColorSyntax::terminal ? depth : ColorDepth::trueColor);
    const ColorCodes codes(syntax, depth, color.background);
    const int rowPixels = style == RenderStyle::half ? 2 : style == RenderStyle::braille ? 4 : 1;
    const int cellPixels = style == RenderStyle::braille ? 2 : 1;
    const int width = static_cast<int>(pixels[0].size());
    std::string out;
    for (int y = 0; y < glyphHeight; y += rowPixels) {
        out += codes.lineStart();
        std::string current;
        for (int x = 0; x < width; x += cellPixels) {
            auto at = [&](int dx, int dy) {
                return pixels[static_cast<std::size_t>(y + dy)][static_cast<std::size_t>(x + dx)];
            };
            const bool top = at(0, 0);
            const bool bottom = rowPixels == 2 && at(0, 1);
            int dots = 0;  // braille: dot 1 is bit 0 ... dot 8 is bit 7
            if (style == RenderStyle::braille) {
                const int dx[] = {0, 0, 0, 1, 1, 1, 0, 1};
                const int dy[] = {0, 1, 2, 0, 1, 2, 3, 3};
                for (int dot = 0; dot < 8; ++dot) {
                    dots |= at(dx[dot], dy[dot]) ? 1 << dot : 0;
                }
            }
            const bool ink = top || bottom || dots != 0;
            if (ink && plan.colorsInk()) {
                const std::string code = codes.inkStart(plan.inkAt(x, y, width, glyphHeight));
                if (code != current) {
                    out += current.empty() ? "" : codes.inkEnd();
                    out += code;
                    current = code;
                }
            }
            if (style == RenderStyle::half) {
                out += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
            } else if (style == RenderStyle::braille) {
                out += utf8::encode(static_cast<char32_t>(0x2800 + dots));
            } else {
                out += ink ? "#" : ".";
            }
        }
        out += current.empty() ? "" : codes.inkEnd();
        out += !current.empty() || !codes.lineStart().empty() ? codes.lineEnd() : "";
        out += "\n";
    }
    return out;
}

std::string expectedArt(const std::string& text, RenderStyle style, bool invert,
                        const ColorOptions& color, ColorDepth depth,
                        ColorSyntax syntax = ColorSyntax::terminal) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out += expectedLine(text.substr(start, end - start), style, invert, color, depth, syntax);
        start = end + 1;
    }
    return out;
}

std::string renderedArt(const std::string& text, RenderStyle style, bool invert,
                        const ColorOptions& color, ColorDepth depth,
                        RenderFormat format = RenderFormat::text) {
    const RandomSource source;
    RenderOptions options;
    options.style = style;
    options.width = 0;
    options.invert = invert;
    if (style == RenderStyle::pixels) {
        options.ink = "#";
        options.blank = ".";
    }
    options.effects.color = color;
    options.effects.depth = depth;
    options.format = format;
    std::string out = test::renderWithSources(text, options, {&source});
    if (format == RenderFormat::htmlFragment) {
        // The rows within the <pre>.
        const std::size_t open = out.find('>') + 1;
        return out.substr(open, out.rfind("</pre>") - open);
    }
    return out;
}

TEST(ColoredCells, EveryInkCellIsInTheColourOfItsPlaceAndCodesComeOnlyWithAChange) {
    ColorOptions rainbow;
    rainbow.rainbow = true;
    ColorOptions metal;  // one colour a row
    metal.metal = true;
    ColorOptions solid;
    solid.ink = parseColor("crimson");
    ColorOptions acrossOnBlue;  // a colour of its own at many places, and a line start
    acrossOnBlue.gradient = {*parseColor("red"), *parseColor("lime"), *parseColor("blue")};
    acrossOnBlue.background = parseColor("navy");
    const struct {
        const char* name;
        ColorOptions color;
    } plans[] = {
        {"rainbow", rainbow}, {"metal", metal}, {"solid", solid}, {"gradient", acrossOnBlue}};
    // Eleven glyphs: the rainbow's 48 pixels do not divide the row, and 'n' is 12 across.
    const std::string text = "abcdenfghij";
    for (const auto& plan : plans) {
        for (const ColorDepth depth : {ColorDepth::trueColor, ColorDepth::sixteen}) {
            for (const RenderStyle style :
                 {RenderStyle::pixels, RenderStyle::half, RenderStyle::braille}) {
                for (const bool invert : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << plan.name << " depth " << static_cast<int>(depth) << " style "
                                 << static_cast<int>(style) << " invert " << invert);
                    EXPECT_EQ(renderedArt(text, style, invert, plan.color, depth),
                              expectedArt(text, style, invert, plan.color, depth));
                }
            }
        }
    }
}

TEST(ColoredCells, LinesOfOtherWidthsTakeTheColoursOfTheirOwnSizeInEveryFormat) {
    // A gradient that spans each line gives a place another colour in a line of another
    // width: what was made for one line must not be reused for the next.
    ColorOptions across;
    across.gradient = {*parseColor("red"), *parseColor("blue")};
    ColorOptions down = across;
    down.gradient.push_back(*parseColor("lime"));
    down.direction = GradientDirection::vertical;
    ColorOptions diagonal = across;
    diagonal.direction = GradientDirection::diagonal;
    ColorOptions rainbow;
    rainbow.rainbow = true;
    const struct {
        const char* name;
        ColorOptions color;
    } plans[] = {{"across", across}, {"down", down}, {"diagonal", diagonal}, {"rainbow", rainbow}};
    const struct {
        RenderFormat format;
        ColorSyntax syntax;
    } formats[] = {{RenderFormat::text, ColorSyntax::terminal},
                   {RenderFormat::irc, ColorSyntax::irc},
                   {RenderFormat::htmlFragment, ColorSyntax::html}};
    const std::string text = "abcdefgh\nabc\nabcdenfghijkl\nab\nabc";
    for (const auto& plan : plans) {
        for (const auto& format : formats) {
            for (const RenderStyle style :
                 {RenderStyle::pixels, RenderStyle::half, RenderStyle::braille}) {
                SCOPED_TRACE(::testing::Message()
                             << plan.name << " format " << static_cast<int>(format.format)
                             << " style " << static_cast<int>(style));
                EXPECT_EQ(renderedArt(text, style, false, plan.color, ColorDepth::trueColor,
                                      format.format),
                          expectedArt(text, style, false, plan.color, ColorDepth::trueColor,
                                      format.syntax));
            }
        }
    }
}

}  // namespace
}  // namespace kitvu
