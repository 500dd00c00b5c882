// Colours: the names the command line takes, the sequences each terminal depth gets, which
// terminals get colour at all, and where a plan puts which colour.
#include "render/color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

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

// On white every colour here is dark enough: the plan keeps them as named.
TEST(ColorPlan, AGradientRunsFromItsFirstColourToItsLastAcrossEachBlock) {
    ColorOptions options;
    options.gradient = {*parseColor("red"), *parseColor("green"), *parseColor("blue")};
    const ColorPlan across(options, Paper::white);
    EXPECT_EQ(across.inkAt(0, 5, 33, 16).rgb, (Rgb{255, 0, 0}));
    EXPECT_EQ(across.inkAt(16, 0, 33, 16).rgb, (Rgb{0, 128, 0}));
    EXPECT_EQ(across.inkAt(8, 0, 33, 16).rgb, (Rgb{128, 64, 0}));
    EXPECT_EQ(across.inkAt(32, 15, 33, 16).rgb, (Rgb{0, 0, 255}));
    options.direction = GradientDirection::vertical;
    const ColorPlan down(options, Paper::white);
    EXPECT_EQ(down.inkAt(32, 0, 33, 17).rgb, (Rgb{255, 0, 0}));
    EXPECT_EQ(down.inkAt(0, 16, 33, 17).rgb, (Rgb{0, 0, 255}));
    options.direction = GradientDirection::diagonal;
    const ColorPlan diagonal(options, Paper::white);
    EXPECT_EQ(diagonal.inkAt(10, 6, 17, 17).rgb, (Rgb{0, 128, 0}));
}

// WCAG 2's luminance and contrast, worked out here apart from the program's own tables.
double luminanceOf(Rgb c) {
    auto linear = [](std::uint8_t level) {
        const double v = level / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double contrastOf(Rgb a, Rgb b) {
    const double la = luminanceOf(a);
    const double lb = luminanceOf(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The hue of a colour in degrees, 0 red .. 360.
double hueOf(Rgb c) {
    const double r = c.r, g = c.g, b = c.b;
    const double most = std::max({r, g, b});
    const double span = most - std::min({r, g, b});
    if (span == 0) {
        return 0;
    }
    double h = most == r ? (g - b) / span : most == g ? 2 + (b - r) / span : 4 + (r - g) / span;
    return h < 0 ? 60 * h + 360 : 60 * h;
}

// Every effect on every paper it can land on: the ink pixels of a block of two lines of art,
// everywhere along the plan (a rainbow's whole period), stand out by 3:1 at least.
TEST(ColorPlan, EveryInkPixelOfEveryEffectStandsOutFromItsPaperByThreeToOne) {
    struct Effect {
        const char* what;
        ColorOptions options;
    };
    ColorOptions rainbow;
    rainbow.rainbow = true;
    ColorOptions metal;
    metal.metal = true;
    ColorOptions light;  // pale colours, invisible on white
    light.gradient = {*parseColor("white"), *parseColor("yellow"), *parseColor("lightcyan")};
    ColorOptions dark;  // dark ones, invisible on black
    dark.gradient = {*parseColor("black"), *parseColor("navy"), *parseColor("#202020")};
    dark.direction = GradientDirection::vertical;
    ColorOptions wheel;  // blends of these pass through darker colours than either end
    wheel.gradient = {*parseColor("red"), *parseColor("lime"), *parseColor("blue"),
                      *parseColor("yellow")};
    wheel.direction = GradientDirection::diagonal;
    ColorOptions oneColour;
    oneColour.gradient = {*parseColor("yellow")};
    const Effect effects[] = {{"rainbow", rainbow},
                              {"metal", metal},
                              {"light gradient", light},
                              {"dark gradient", dark},
                              {"gradient round the wheel", wheel},
                              {"gradient of one colour", oneColour}};
    const Rgb black{0, 0, 0};
    const Rgb white{255, 255, 255};
    struct Landing {
        const char* what;
        Paper paper;
        std::optional<Rgb> bg;        // --bg
        std::optional<Rgb> answered;  // the terminal's answer
        std::vector<Rgb> against;     // what the ink must stand out from
    };
    const Landing landings[] = {
        {"a picture or a page: white", Paper::white, {}, {}, {white}},
        {"a terminal that did not say: black or white", Paper::terminal, {}, {}, {black, white}},
        {"a terminal that answered black", Paper::terminal, {}, black, {black}},
        {"a terminal that answered a dark grey",
         Paper::terminal,
         {},
         Rgb{0x1e, 0x1e, 0x1e},
         {Rgb{0x1e, 0x1e, 0x1e}}},
        {"a terminal that answered light yellow",
         Paper::terminal,
         {},
         Rgb{0xff, 0xff, 0xe0},
         {Rgb{0xff, 0xff, 0xe0}}},
        {"--bg=navy on a page", Paper::white, Rgb{0, 0, 0x80}, {}, {Rgb{0, 0, 0x80}}},
        {"--bg=#777 in a terminal that answered white",
         Paper::terminal,
         Rgb{0x77, 0x77, 0x77},
         white,
         {Rgb{0x77, 0x77, 0x77}}},
        {"--bg=white in a terminal", Paper::terminal, white, {}, {white}},
    };
    constexpr int width = 200;
    constexpr int height = 40;
    for (const Effect& effect : effects) {
        for (const Landing& landing : landings) {
            ColorOptions options = effect.options;
            if (landing.bg) {
                options.background = Color{*landing.bg, -1};
            }
            options.terminalBackground = landing.answered;
            // A terminal shows a palette's entries (the 16 as xterm has them by default).
            for (const ColorDepth depth :
                 {ColorDepth::trueColor, ColorDepth::palette, ColorDepth::sixteen}) {
                SCOPED_TRACE(std::string(effect.what) + " on " + landing.what + ", depth " +
                             std::to_string(static_cast<int>(depth)));
                const ColorPlan plan(options, landing.paper, depth);
                double least = 21;
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const Color ink = plan.inkAt(x, y, width, height);
                        const Rgb shown = ink.index >= 0 ? xtermColor(ink.index) : ink.rgb;
                        for (const Rgb paper : landing.against) {
                            least = std::min(least, contrastOf(shown, paper));
                        }
                    }
                }
                EXPECT_GE(least, 3.0);
            }
        }
    }
}

// Where colours already stand out, the rainbow keeps its hues: three characters go once round
// the wheel at any size, a third of it to a character.
TEST(ColorPlan, TheRainbowGoesRoundEveryThreeCharactersAtEverySize) {
    for (const int size : {16, 64}) {
        SCOPED_TRACE(size);
        ColorOptions options;
        options.rainbow = true;
        options.characterSize = size;
        const ColorPlan rainbow(options, Paper::white);
        EXPECT_EQ(rainbow.period(), 3 * size);
        EXPECT_EQ(rainbow.inkAt(0, 0, 100, size).rgb, (Rgb{255, 0, 0}));
        EXPECT_NEAR(hueOf(rainbow.inkAt(size, 0, 100, size).rgb), 120, 8);     // one over: green
        EXPECT_NEAR(hueOf(rainbow.inkAt(size, size, 100, size).rgb), 240, 8);  // diagonal: blue
        EXPECT_EQ(rainbow.inkAt(3 * size - 8, 8, 100, size), rainbow.inkAt(0, 0, 100, size));
    }
}

// Metal is light above and below a dark middle, across the whole line, on white and on black.
TEST(ColorPlan, MetalDarkensMidwayOnAnyPaper) {
    ColorOptions options;
    options.metal = true;
    const ColorPlan onWhite(options, Paper::white);
    options.terminalBackground = Rgb{0, 0, 0};
    const ColorPlan onBlack(options, Paper::terminal);
    for (const ColorPlan* metal : {&onWhite, &onBlack}) {
        const double top = luminanceOf(metal->inkAt(3, 0, 32, 17).rgb);
        const double middle = luminanceOf(metal->inkAt(3, 8, 32, 17).rgb);
        const double bottom = luminanceOf(metal->inkAt(3, 16, 32, 17).rgb);
        EXPECT_GT(top, 2 * middle);
        EXPECT_GT(bottom, 2 * middle);
        EXPECT_EQ(metal->inkAt(3, 8, 32, 17), metal->inkAt(30, 8, 32, 17));
    }
    EXPECT_GT(luminanceOf(onBlack.inkAt(3, 0, 32, 17).rgb), 0.8);  // bright chrome on black
}

// One colour named for the ink is the user's, on any paper.
TEST(ColorPlan, TheInksOwnColourIsKeptAsNamed) {
    ColorOptions options;
    options.ink = *parseColor("yellow");
    EXPECT_EQ(ColorPlan(options, Paper::white).inkAt(0, 0, 1, 1), *parseColor("yellow"));
    options.ink = *parseColor("9");
    EXPECT_EQ(ColorPlan(options, Paper::white).inkAt(0, 0, 1, 1).index, 9);
}

}  // namespace
}  // namespace kitvu
