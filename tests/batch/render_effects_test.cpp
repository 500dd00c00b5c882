// Colours, frames, transforms, vertical text, spacing and the picture formats, each asked for
// as on the command line (parsed by its own option table) and rendered with the font the build
// made, against the expected files in tests/data/render/effects/ (KITVU_RECORD_GOLDEN=1 writes
// them instead).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/render_command_line.h"
#include "font/font_image.h"
#include "render/text_renderer.h"
#include "support/built_fonts.h"

namespace kitvu {
namespace {

// kitvu.fnt and the glyph data, as kitvu render draws.
std::string renderText(std::string_view text, const RenderOptions& options) {
    return test::renderWithBuiltFonts(text, options);
}

// Binary mode keeps the bytes as they are on disk, so the comparison is exact to the last newline.
// A file that cannot be opened reads as an empty string, so a missing expected file shows up as a
// mismatch against the art and not as an error of its own.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An aggregate, filled by position in the table. The depth comes last with a default so that a row
// may leave it out.
struct Case {
    const char* file;  // under tests/data/render/effects/
    // Handed to the option parser in this order, and the order counts for effects: --flip before
    // --rotate=90 has another expected file than --rotate=90 before --flip.
    std::vector<std::string> arguments;
    const char* text;
    // Not parsed from the arguments: the test puts it into the options after parsing, so one set
    // of arguments can be drawn for several terminals, as the three fg_bg rows do.
    ColorDepth depth = ColorDepth::none;  // what the terminal shows
};

// The table is a local static, built at the first call, so the reference stays valid for the whole
// run. The using-declaration lets the rows write trueColor or none without the enum's name.
const std::vector<Case>& cases() {
    using enum ColorDepth;
    static const std::vector<Case> all = {
        {"fg_bg_24bit.txt", {"--style=half", "--fg=crimson", "--bg=navy"}, "中", trueColor},
        {"fg_bg_256.txt", {"--style=half", "--fg=crimson", "--bg=navy"}, "中", palette},
        {"fg_bg_16.txt", {"--style=half", "--fg=crimson", "--bg=navy"}, "中", sixteen},
        {"palette_number_16.txt", {"--style=half", "--fg=9"}, "中", sixteen},
        {"gradient_24bit.txt",
         {"--style=half", "--gradient=red,yellow,#0000ff"},
         "你好",
         trueColor},
        {"gradient_vertical_256.txt",
         {"--style=half", "--gradient=white,teal", "--gradient-direction=vertical"},
         "你",
         palette},
        {"gradient_diagonal_16.txt",
         {"--style=quadrant", "--gradient=yellow,red", "--gradient-direction=diagonal"},
         "你好",
         sixteen},
        {"rainbow_256.txt", {"--style=half", "--rainbow"}, "你好吗", palette},
        {"metal_24bit.txt", {"--style=quadrant", "--metal"}, "汉字", trueColor},
        {"colour_to_a_pipe.txt", {"--style=half", "--rainbow", "--bg=navy"}, "中", none},
        {"border_single.txt", {"--style=quadrant", "--border"}, "中", none},
        {"border_double.txt", {"--style=quadrant", "--border=double"}, "中", none},
        {"border_rounded_rainbow.txt",
         {"--style=quadrant", "--border=rounded", "--rainbow"},
         "中",
         sixteen},
        {"border_heavy.txt", {"--style=quadrant", "--border=heavy"}, "中", none},
        {"border_ascii_wide.txt", {"--style=wide", "--border=ascii", "--padding=1"}, "十", none},
        {"padding_border_padding_border.txt",
         {"--style=quadrant", "--padding=1", "--border=double", "--padding=2", "--border=ascii"},
         "十",
         none},
        {"flip.txt", {"--style=quadrant", "--flip"}, "上", none},
        {"flop.txt", {"--style=quadrant", "--flop"}, "上", none},
        {"rotate_90.txt", {"--style=quadrant", "--rotate=90"}, "上下", none},
        {"rotate_180.txt", {"--style=quadrant", "--rotate=180"}, "上下", none},
        {"rotate_270.txt", {"--style=quadrant", "--rotate=270"}, "上下", none},
        {"flip_then_rotate_90.txt", {"--style=quadrant", "--flip", "--rotate=90"}, "上下", none},
        {"rotate_90_then_flip.txt", {"--style=quadrant", "--rotate=90", "--flip"}, "上下", none},
        {"rotate_90_border_center.txt",
         {"--style=quadrant", "--rotate=90", "--border", "--width=30", "--align=center"},
         "上下",
         none},
        {"vertical_punctuation.txt",
         {"--style=quadrant", "--vertical", "--height=24"},
         "春眠，不觉晓。\n处处闻啼鸟",
         none},
        {"vertical_page_width.txt",
         {"--style=braille", "--vertical", "--width=10", "--line-gap=2"},
         "一二\n三\n四五",
         none},
        {"spacing_wider.txt", {"--style=quadrant", "--spacing=4"}, "十十", none},
        {"spacing_overlap.txt", {"--style=quadrant", "--spacing=-6"}, "十十", none},
        {"spacing_wraps.txt", {"--style=quadrant", "--spacing=8", "--width=20"}, "一二三", none},
        {"line_gap.txt", {"--style=braille", "--line-gap=4"}, "一\n二", none},
        {"svg_scale_colours.svg",
         {"--format=svg", "--scale=2", "--fg=crimson", "--bg=#fffff0", "--trim"},
         "十 & <一>",
         none},
        {"svg_gradient_border.svg",
         {"--format=svg", "--scale=1", "--gradient=red,blue", "--border=rounded", "--padding=1"},
         "十",
         none},
        {"svg_rainbow_two_lines.svg",
         {"--format=svg", "--rainbow", "--line-gap=3"},
         "一\n二",
         none},
        {"html_whole_rainbow.html",
         {"--format=html", "--style=half", "--rainbow", "--bg=black"},
         "中<",
         none},
        {"html_fragment.html", {"--format=html-fragment", "--style=half"}, "中", none},
        {"html_fragment_fg.html",
         {"--format=html-fragment", "--style=half", "--fg=teal"},
         "中",
         none},
        {"irc_rainbow.txt", {"--format=irc", "--style=half", "--rainbow"}, "中", none},
        {"irc_fg_bg_border.txt",
         {"--format=irc", "--style=quadrant", "--fg=red", "--bg=white", "--border"},
         "中",
         none},
    };
    return all;
}

// Each row goes through the parser, has its width and depth filled in, is rendered, and is then
// either compared with its file or written to it.
TEST(RenderEffects, EachCaseGivesItsExpectedFile) {
    // Only the variable's presence counts: set to 0 or to nothing, it still switches to recording.
    const bool record = std::getenv("KITVU_RECORD_GOLDEN") != nullptr;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.file);
        const ParsedRenderCommandLine parsed = parseRenderCommandLine(c.arguments);
        // A row that does not parse ends the whole test, as its options would mean nothing; a
        // mismatch in the art further down only marks a failure and lets the next rows run.
        ASSERT_EQ(parsed.error, "");
        RenderOptions options = parsed.request.options;
        // A width given in the row stands, such as the 20 of spacing_wraps.txt. Without one the
        // test settles it here, 0 for SVG and 80 for the rest, so that the result does not hang on
        // the terminal the test runs in.
        if (!parsed.request.widthGiven) {
            options.width = options.format == RenderFormat::svg ? 0 : 80;
        }
        options.effects.depth = c.depth;
        const std::string art = renderText(c.text, options);
        const std::string path = std::string(KITVU_TEST_DATA "/render/effects/") + c.file;
        // When recording, the art replaces the file and the row is not compared. The temporary
        // stream is closed at the end of its statement, so the file is complete before the next
        // row.
        if (record) {
            std::ofstream(path, std::ios::binary) << art;
            continue;
        }
        EXPECT_EQ(art, readFile(path)) << "see " << path;
    }
}

// Each border's stroke of an SVG lies within its ring's two pixels, as PNG draws them (a
// stroke is centred on its rectangle's edge): the outermost border inside the picture, a
// heavy one over both pixels.
TEST(RenderEffects, EverySvgBorderStrokeLiesWithinItsRing) {
    // The frame is asked for twice with padding inside each, which gives two nested rings to
    // check: counted from the picture's edge, border 0 to 2, padding 2 to 3, border 3 to 5,
    // padding 5 to 6, then the art.
    for (const char* style : {"single", "double", "rounded", "heavy", "ascii"}) {
        SCOPED_TRACE(style);
        const ParsedRenderCommandLine parsed = parseRenderCommandLine(
            {"--format=svg", "--scale=1", "--padding=1", std::string("--border=") + style,
             "--padding=1", std::string("--border=") + style});
        ASSERT_EQ(parsed.error, "");
        // 16 pixels of art, and on each side padding, a border, padding, a border.
        const double box = 16 + 2 * (1 + 2 + 1 + 2);
        const std::string art = renderText("十", parsed.request.options);
        int rects = 0;
        for (std::size_t at = art.find("<rect "); at != std::string::npos;
             at = art.find("<rect ", at + 1), ++rects) {
            double x = 0, y = 0, w = 0, h = 0, stroke = 0;
            // The colour is matched by %*[^"] and not stored, so a full match counts five numbers.
            // The pattern also fixes the attributes' order and fill="none": any other kind of rect
            // in the picture would stop the test here.
            ASSERT_EQ(std::sscanf(art.c_str() + at,
                                  "<rect x=\"%lf\" y=\"%lf\" width=\"%lf\" height=\"%lf\" "
                                  "fill=\"none\" stroke=\"%*[^\"]\" stroke-width=\"%lf\"",
                                  &x, &y, &w, &h, &stroke),
                      5);
            // The glyph is 16 by 16 and the padding is the same all round, so every ring must be a
            // square placed on the diagonal.
            EXPECT_EQ(x, y);
            EXPECT_EQ(w, h);
            // Half the stroke falls on either side of the edge: a stroke of 2 at x = 1 covers 0 to
            // 2.
            const double outer = x - stroke / 2;
            const double inner = x + stroke / 2;
            // outer + inner is 2x, so this asks that the margin left of the rectangle equals the
            // one right of it. With x = 1 and a width of 26, 0 + 2 + 26 gives the box of 28.
            EXPECT_EQ(outer + inner + w, box) << "the same band on either side";
            const bool outerRing = outer >= 0 && inner <= 2;
            const bool innerRing = outer >= 3 && inner <= 5;
            EXPECT_TRUE(outerRing || innerRing) << "a stroke from " << outer << " to " << inner;
            if (std::string_view(style) == "heavy") {
                EXPECT_TRUE((outer == 0 && inner == 2) || (outer == 3 && inner == 5))
                    << "a heavy stroke from " << outer << " to " << inner;
            }
        }
        // A double border is two rectangles within one ring, the others one; with two rings that
        // makes 4 or 2. The count also catches a picture with no rectangles, for which the loop
        // would check nothing.
        EXPECT_EQ(rects, std::string_view(style) == "double" ? 4 : 2);
    }
}

// Terminal colours end every line: nothing of a colour runs on past a line end.
TEST(RenderEffects, EveryColouredLineEndsInTheTerminalsOwnColours) {
    for (const ColorDepth depth :
         {ColorDepth::sixteen, ColorDepth::palette, ColorDepth::trueColor}) {
        SCOPED_TRACE(static_cast<int>(depth));
        const ParsedRenderCommandLine parsed =
            parseRenderCommandLine({"--rainbow", "--bg=navy", "--border", "--width=40"});
        // Copied because the parsed depth is replaced for each pass.
        RenderOptions options = parsed.request.options;
        options.effects.depth = depth;
        const std::string art = renderText("汉字图案", options);
        std::size_t lines = 0;
        for (std::size_t end = art.find('\n'); end != std::string::npos;
             end = art.find('\n', end + 1), ++lines) {
            // The position is unsigned: without this check a line end within the first four bytes
            // would make end - 4 wrap round to a huge number.
            ASSERT_GE(end, 4u);
            // Four bytes: escape, [, 0 and m, the sequence that resets all attributes.
            EXPECT_EQ(art.substr(end - 4, 4), "\x1b[0m") << "line " << lines;
        }
        // Four glyphs of 16 columns need 64, more than the 40 given, so two stand on each line. A
        // block has 16 rows of pixels and a frame row above and below: 36 lines in all.
        EXPECT_EQ(lines, 2 * (16 + 2));  // wrapped in two blocks, each framed
    }
}

// A line wider than the 4,096 pixels of a tile is drawn through the cell writers in tiles cut
// from its rows: every style and cell format, after each kind of transform, reads none of them
// past its end (the sanitizer build is where a stray read shows), and a flop is the mirror of
// the line.
TEST(RenderEffects, ArtWiderThanATileIsDrawnWithinItsRowsAfterEveryTransform) {
    const std::string text(513, 'a');  // 4,104 pixels: a tile and 8 pixels
    // A quarter turn swaps rows and columns, so the long side is met both as width and as height.
    const std::vector<std::vector<std::string>> transforms = {
        {"--flip"}, {"--flop"}, {"--rotate=90"}, {"--rotate=180"}, {"--vertical", "--rotate=270"}};
    for (const char* style : {"pixels", "wide", "half", "quadrant", "braille"}) {
        for (const char* format : {"text", "html", "irc"}) {
            for (const std::vector<std::string>& transform : transforms) {
                std::vector<std::string> arguments = {std::string("--style=") + style,
                                                      std::string("--format=") + format,
                                                      "--width=0"};
                arguments.insert(arguments.end(), transform.begin(), transform.end());
                // The first option alone names the transform; the pair with --rotate=270 appears
                // as --vertical.
                SCOPED_TRACE(arguments[0] + " " + arguments[1] + " " + transform[0]);
                const ParsedRenderCommandLine parsed = parseRenderCommandLine(arguments);
                ASSERT_EQ(parsed.error, "");
                EXPECT_NE(renderText(text, parsed.request.options), "");
            }
        }
    }
    // No style is given, so each pixel is one single-byte character. The mirror below reverses
    // bytes, which would break the multi-byte characters of styles such as half or braille.
    const ParsedRenderCommandLine plain = parseRenderCommandLine({"--width=0"});
    const ParsedRenderCommandLine flopped = parseRenderCommandLine({"--width=0", "--flop"});
    const std::string art = renderText(text, plain.request.options);
    std::string mirrored;
    for (std::size_t start = 0; start < art.size();) {
        const std::size_t end = art.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        // The reverse range runs from the byte before the newline back to the line's start. For
        // "ab\ncd\n" the second line has start 3 and end 5, so it begins one step after rbegin, at
        // d, and stops after c, giving "dc". The newline stays outside the range and is added
        // afterwards.
        mirrored.append(art.rbegin() + static_cast<std::ptrdiff_t>(art.size() - end),
                        art.rend() - static_cast<std::ptrdiff_t>(start));
        mirrored += '\n';
        start = end + 1;
    }
    // Blanks count too: the plain lines must be padded to their full width, or the mirrored ones
    // would start too far to the left.
    EXPECT_EQ(renderText(text, flopped.request.options), mirrored);
}

}  // namespace
}  // namespace kitvu
