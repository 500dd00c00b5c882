// Colours: the names the command line takes, the sequences each terminal depth gets, which
// terminals get colour at all, and where a plan puts which colour.
#include "render/color.h"

#include <gtest/gtest.h>

#include "render/color_plan.h"

namespace kitvu {
namespace {

// The second member of Color is the palette number, or -1 when the colour was given by name or
// hex. Short hex doubles each digit, so #0af is 00 aa ff. In the palette, 196 is 16 + 5*36, full
// red in the colour cube, and 244 is a grey of 8 + 10*(244-232) = 128, hex 80.
TEST(Color, CssNamesHexAndPaletteNumbersAreTakenAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<Color> color;
    };
    const Case cases[] = {
        {"crimson", Color{{0xdc, 0x14, 0x3c}, -1}},
        {"RebeccaPurple", Color{{0x66, 0x33, 0x99}, -1}},
        {"#DC143C", Color{{0xdc, 0x14, 0x3c}, -1}},
        {"#0af", Color{{0x00, 0xaa, 0xff}, -1}},
        {"196", Color{{0xff, 0x00, 0x00}, 196}},
        {"0", Color{{0, 0, 0}, 0}},
        {"244", Color{{0x80, 0x80, 0x80}, 244}},
        {"256", std::nullopt},
        {"-1", std::nullopt},
        {"#12345", std::nullopt},
        {"#gggggg", std::nullopt},
        {"crimsonx", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseColor(c.text), c.color);
    }
}

// Crimson (220, 20, 60) is nearest to cube levels 4, 0, 1, which gives 16 + 4*36 + 1 = 161. The
// grey #121212 is 18 in each channel, the second step of the grey ramp, so 233. A colour given by
// number keeps it even at true colour: 208 is sent as 38;5;208, not as RGB.
TEST(Color, EachDepthGetsItsOwnSequenceAndPaletteNumbersStayAsNamed) {
    struct Case {
        const char* color;
        ColorDepth depth;
        bool background;
        const char* sequence;
    };
    const Case cases[] = {
        {"crimson", ColorDepth::trueColor, false, "\x1b[38;2;220;20;60m"},
        {"crimson", ColorDepth::palette, false, "\x1b[38;5;161m"},
        {"crimson", ColorDepth::sixteen, false, "\x1b[31m"},
        {"crimson", ColorDepth::none, false, ""},
        {"white", ColorDepth::sixteen, true, "\x1b[107m"},
        {"navy", ColorDepth::sixteen, true, "\x1b[44m"},
        {"#5f87af", ColorDepth::palette, true, "\x1b[48;5;67m"},
        {"#121212", ColorDepth::palette, false, "\x1b[38;5;233m"},
        {"208", ColorDepth::trueColor, false, "\x1b[38;5;208m"},
        {"9", ColorDepth::sixteen, false, "\x1b[91m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        std::string out;
        // The dereference needs every colour in the table to parse. The function appends, so out
        // starts empty for each row.
        appendSgrColor(out, *parseColor(c.color), c.depth, c.background);
        EXPECT_EQ(out, c.sequence);
    }
    // IRC numbers its colours in an order of its own: red is 4 and white is 0, unlike the
    // terminal's numbers above.
    EXPECT_EQ(nearestIrcColor({0xff, 0, 0}), 4);
    EXPECT_EQ(nearestIrcColor({0xff, 0xff, 0xff}), 0);
}

// The first argument is COLORTERM, the second TERM, null when unset. COLORTERM can raise a plain
// TERM such as screen to true colour, but a dumb TERM outranks it, and sixteen is what remains
// when neither says anything.
TEST(Color, TheTerminalsDepthComesFromColortermAndTerm) {
    EXPECT_EQ(terminalColorDepth("truecolor", "xterm-256color"), ColorDepth::trueColor);
    EXPECT_EQ(terminalColorDepth("24bit", "screen"), ColorDepth::trueColor);
    EXPECT_EQ(terminalColorDepth(nullptr, "xterm-direct"), ColorDepth::trueColor);
    EXPECT_EQ(terminalColorDepth(nullptr, "xterm-256color"), ColorDepth::palette);
    EXPECT_EQ(terminalColorDepth("", "linux"), ColorDepth::sixteen);
    EXPECT_EQ(terminalColorDepth(nullptr, nullptr), ColorDepth::sixteen);
    EXPECT_EQ(terminalColorDepth("truecolor", "dumb"), ColorDepth::none);
}

TEST(Color, AutomaticColourIsForATerminalWithoutNoColorOrTermDumb) {
    EXPECT_TRUE(colorWanted(ColorWhen::automatic, true, nullptr, "xterm"));
    // An empty NO_COLOR counts as unset; the "1" below turns colour off.
    EXPECT_TRUE(colorWanted(ColorWhen::automatic, true, "", "xterm"));
    EXPECT_FALSE(colorWanted(ColorWhen::automatic, false, nullptr, "xterm"));
    EXPECT_FALSE(colorWanted(ColorWhen::automatic, true, "1", "xterm"));
    EXPECT_FALSE(colorWanted(ColorWhen::automatic, true, nullptr, "dumb"));
    EXPECT_TRUE(colorWanted(ColorWhen::always, false, "1", "dumb"));
    EXPECT_FALSE(colorWanted(ColorWhen::never, true, nullptr, "xterm"));
}

TEST(ColorPlan, AGradientRunsFromItsFirstColourToItsLastAcrossEachBlock) {
    ColorOptions options;
    // Lime, since the CSS name green is only half bright (0, 128, 0).
    options.gradient = {*parseColor("red"), *parseColor("lime"), *parseColor("blue")};
    const ColorPlan across(options);
    EXPECT_EQ(across.inkAt(0, 5, 33, 16).rgb, (Rgb{255, 0, 0}));
    EXPECT_EQ(across.inkAt(16, 0, 33, 16).rgb, (Rgb{0, 255, 0}));
    // The place is x / (width - 1): 8/32 is a quarter of the way, halfway between the first two of
    // three stops, so 127.5 rounds to 128 in both channels.
    EXPECT_EQ(across.inkAt(8, 0, 33, 16).rgb, (Rgb{128, 128, 0}));
    EXPECT_EQ(across.inkAt(32, 15, 33, 16).rgb, (Rgb{0, 0, 255}));
    options.direction = GradientDirection::vertical;
    const ColorPlan down(options);
    EXPECT_EQ(down.inkAt(32, 0, 33, 17).rgb, (Rgb{255, 0, 0}));
    EXPECT_EQ(down.inkAt(0, 16, 33, 17).rgb, (Rgb{0, 0, 255}));
    options.direction = GradientDirection::diagonal;
    const ColorPlan diagonal(options);
    // Both axes count together: (10 + 6) / (16 + 16) is one half, the middle stop.
    EXPECT_EQ(diagonal.inkAt(10, 6, 17, 17).rgb, (Rgb{0, 255, 0}));
}

// The rainbow repeats every 48 steps of x + y, whatever the block's size: 16 + 8 = 24 is half a
// turn, 40 + 8 = 48 is back at red.
TEST(ColorPlan, TheRainbowGoesRoundAlongTheDiagonalAndMetalDarkensMidway) {
    ColorOptions options;
    options.rainbow = true;
    const ColorPlan rainbow(options);
    EXPECT_EQ(rainbow.inkAt(0, 0, 100, 16).rgb, (Rgb{255, 0, 0}));
    EXPECT_EQ(rainbow.inkAt(16, 8, 100, 16).rgb, (Rgb{0, 255, 255}));  // halfway round: cyan
    EXPECT_EQ(rainbow.inkAt(40, 8, 100, 16), rainbow.inkAt(0, 0, 100, 16));
    options = {};
    options.metal = true;
    const ColorPlan metal(options);
    EXPECT_GT(metal.inkAt(3, 0, 32, 17).rgb.r, 200);
    // Row 8 of 17 is the exact middle, 8/16. The limits are loose, so the shades may be tuned as
    // long as the middle stays dark and the top bright.
    EXPECT_LT(metal.inkAt(3, 8, 32, 17).rgb.r, 100);
    EXPECT_EQ(metal.inkAt(3, 8, 32, 17), metal.inkAt(30, 8, 32, 17));
}

}  // namespace
}  // namespace kitvu
