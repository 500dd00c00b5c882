// An SVG's path, read back as a drawing program reads it, inks exactly the pixels of the glyphs,
// however the path was put together and however far down the page (numbers of any length).
#include <gtest/gtest.h>

#include <charconv>
#include <set>
#include <utility>

#include "render/text_renderer.h"
#include "support/rendered_text.h"

namespace kitvu {
namespace {

constexpr int glyphHeight = 16;

// Glyphs of mixed pixels (the same every run), 16 across; 'n' is 12 across, whose rows do not
// go by whole bytes; 'z' is blank.
class PatternSource : public GlyphSource {
  public:
    std::int16_t lineHeight() const override { return glyphHeight; }
    bool holds(char32_t c) const override { return c >= U'a' && c <= U'z'; }
    bool glyph(char32_t c, GlyphBitmap& out) const override {
        out.width = c == U'n' ? 12 : 16;
        out.height = glyphHeight;
        out.rows.assign(static_cast<std::size_t>(out.stride() * glyphHeight), 0);
        for (int y = 0; y < glyphHeight; ++y) {
            // Runs of every length, at every place, some rows blank or full.
            unsigned bits =
                (0x9E37u * static_cast<unsigned>(c) * static_cast<unsigned>(y + 1)) >> 3;
            bits = y == 3 || c == U'z' ? 0 : y == 5 ? 0xFFFF : bits;
            if (out.width == 12) {
                bits &= 0xFFF0;
            }
            out.rows[static_cast<std::size_t>(y * 2)] = static_cast<std::uint8_t>(bits >> 8);
            out.rows[static_cast<std::size_t>(y * 2 + 1)] = static_cast<std::uint8_t>(bits);
        }
        return true;
    }
};

using Pixels = std::set<std::pair<long long, long long>>;

// The lines of `text` one under the other, `gap` pixel rows apart.
Pixels glyphPixels(const std::string& text, long long gap, bool invert) {
    const PatternSource source;
    Pixels pixels;
    long long top = 0;
    long long x = 0;
    for (const char c : text) {
        if (c == '\n') {
            top += glyphHeight + gap;
            x = 0;
            continue;
        }
        GlyphBitmap glyph;
        source.glyph(static_cast<char32_t>(c), glyph);
        for (int y = 0; y < glyphHeight; ++y) {
            for (int px = 0; px < glyph.width; ++px) {
                const bool bit =
                    (glyph.rows[static_cast<std::size_t>(y * glyph.stride() + px / 8)] >>
                     (7 - px % 8)) &
                    1;
                if (bit != invert) {
                    pixels.insert({x + px, top + y});
                }
            }
        }
        x += glyph.width;
    }
    return pixels;
}

// The pixels that the paths' subpaths cover: each a rectangle one pixel high, drawn as
// "h width v scale h -width z" from a point that M or m (from the subpath before) gives.
Pixels pathPixels(const std::string& svg, long long scale) {
    Pixels pixels;
    std::size_t at = 0;
    while ((at = svg.find(" d=\"", at)) != std::string::npos) {
        at += 4;
        const std::size_t end = svg.find('"', at);
        const char* p = svg.data() + at;
        const char* const stop = svg.data() + end;
        auto number = [&] {
            while (*p == ' ') {
                ++p;
            }
            long long value = 0;
            p = std::from_chars(p, stop, value).ptr;
            return value;
        };
        long long x = 0, y = 0, startX = 0, startY = 0;
        long long across = 0;
        while (p < stop) {
            const char command = *p++;
            switch (command) {
                case 'M':
                    x = startX = number();
                    y = startY = number();
                    break;
                case 'm':
                    x = startX = x + number();
                    y = startY = y + number();
                    break;
                case 'h': {
                    const long long width = number();
                    if (width > 0) {
                        EXPECT_EQ(x % scale, 0);
                        EXPECT_EQ(width % scale, 0);
                        for (long long px = x / scale; px < (x + width) / scale; ++px) {
                            EXPECT_TRUE(pixels.insert({px, y / scale}).second) << "twice";
                        }
                        across = width;
                    } else {
                        EXPECT_EQ(width, -across);
                    }
                    x += width;
                    break;
                }
                case 'v':
                    EXPECT_EQ(number(), scale);
                    y += scale;
                    break;
                case 'z':
                    x = startX;
                    y = startY;
                    break;
                default:
                    ADD_FAILURE() << "command " << command;
                    return pixels;
            }
        }
        at = end;
    }
    return pixels;
}

std::string renderedSvg(const std::string& text, int scale, int gap, bool invert) {
    const PatternSource source;
    RenderOptions options;
    options.format = RenderFormat::svg;
    options.width = 0;
    options.invert = invert;
    options.effects.scale = scale;
    options.effects.lineGap = gap;
    return test::renderWithSources(text, options, {&source});
}

TEST(SvgPath, ReadBackItInksTheGlyphsPixelsAndNothingElseHoweverFarDown) {
    // Glyphs 16 and 12 across side by side, long blanks and long runs between; lines so far
    // apart that the rows' places take five, eight and nine digits.
    const std::string text = "abcnde\nnnab\nxyz\nqn\nazzzzzzzzzzzzzzzzzzzb\n" +
                             std::string(25, 'n') + "a" + std::string(25, 'n');
    for (const int scale : {1, 8, 64}) {
        for (const int gap : {0, 700, 2'000'000}) {
            for (const bool invert : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "scale " << scale << " gap " << gap << " invert " << invert);
                EXPECT_EQ(pathPixels(renderedSvg(text, scale, gap, invert), scale),
                          glyphPixels(text, gap, invert));
            }
        }
    }
}

// The paths of rows are shared between writers by scale, a few scales kept: a writer goes on
// with its own while writers of other scales come and go.
TEST(SvgPath, AWriterKeepsItsRowsWhileWritersOfOtherScalesComeAndGo) {
    const std::string first = "abcnde\nqn\n";
    const std::string second = "nnab\nxyz\n";
    PatternSource source;
    RenderOptions options;
    options.format = RenderFormat::svg;
    options.width = 0;
    options.effects.scale = 3;
    TextRenderer renderer(options, {&source});
    std::string out;
    renderer.begin(out);
    renderer.write(first, out);
    for (const int scale : {1, 2, 4, 5, 6, 7}) {
        EXPECT_FALSE(renderedSvg(second, scale, 0, false).empty());
    }
    renderer.write(second, out);
    renderer.finish(out);
    const std::string header = renderer.finalHeader();
    out.replace(0, header.size(), header);
    EXPECT_EQ(out, renderedSvg(first + second, 3, 0, false));
}

}  // namespace
}  // namespace kitvu
