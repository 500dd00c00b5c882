// `kitvu render` at other sizes and in other typefaces, as whole processes with a fontconfig
// configuration of a test folder: the art in a typeface at a size, Unifont (through kitvu.fnt's
// glyphs) scaled when no typeface is installed, a PNG read back, the listing, where each
// glyph came from, and the errors of bad sizes, names and files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "support/expected_text.h"
#include "support/fake_host.h"
#include "support/png_read.h"
#include "support/run_process.h"
#include "support/test_fonts.h"

namespace kitvu::test {
namespace {

const std::string builtFont = KITVU_BUILD_DIR "/kitvu.fnt";

// The process id keeps runs that share the temporary folder apart. Nothing is created here; the
// caller writes the file or makes the folder.
std::string scratchFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("kitvu-sizes-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// kitvu render with FONTCONFIG_FILE set to a folder holding `fonts`.
ProcessResult renderWith(const std::string& configName, const std::vector<std::string>& fonts,
                         std::vector<std::string> arguments) {
    ::setenv("FONTCONFIG_FILE", fontconfigWith(configName, fonts).c_str(), 1);
    // Put in front of the caller's arguments, so the text can stay last. With --width=0 the rows
    // do not depend on the width of a terminal.
    arguments.insert(arguments.begin(), {"render", "--font=" + builtFont, "--width=0"});
    // The child process inherits the environment as it is now, so the run has to end before the
    // variable is removed. Removing it keeps the choice of fonts from reaching a later test.
    ProcessResult result = runKitvu(arguments);
    ::unsetenv("FONTCONFIG_FILE");
    return result;
}

const std::vector<std::string> testFonts{wenQuanYi12File, umingFile, ukaiFile, dejaVuFile};

// Each character of each line repeated `factor` times, each line `factor` times.
std::string enlarged(const std::string& art, int factor) {
    // With factor 2, "#.\n" becomes "##..\n##..\n". Characters are taken as single bytes, so the
    // art must be drawn with ASCII ink and blanks. It must also end with a line end: without one,
    // find returns npos, and end + 1 wraps round to 0 and starts the text again. Empty art stays
    // empty.
    std::string out;
    std::size_t start = 0;
    while (start < art.size()) {
        const std::size_t end = art.find('\n', start);
        std::string line;
        for (const char c : art.substr(start, end - start)) {
            line.append(static_cast<std::size_t>(factor), c);
        }
        for (int i = 0; i < factor; ++i) {
            out += line + "\n";
        }
        start = end + 1;
    }
    return out;
}

TEST(RenderSizes, TheCommandsOfTheReadmeDrawFromTheTypefaceChosen) {
    struct Case {
        const char* name;  // tests/data/typefaces/NAME.txt
        std::vector<std::string> arguments;
    };
    // Each row's name is also the name of the file holding the expected art, so a new row needs a
    // new file.
    const Case cases[] = {
        {"render_32_half", {"--size=32", "--style=half", "中国"}},
        {"render_24_kai", {"--size=24", "--typeface=kai", "你好"}},
        {"render_12_strike_braille", {"--size=12", "--style=braille", "汉字"}},
        {"render_20_mixed_wide", {"--size=20", "--style=wide", "Hi, 中国!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = renderWith("readme", testFonts, c.arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        expectSameAsFile(std::string("typefaces/") + c.name + ".txt", result.out);
    }
}

TEST(RenderSizes, EveryStyleAndFormatDrawsTheLinesOfTheSize) {
    // --ink=# makes a pixel a single ASCII character, so rows can be counted and a row searched
    // for as text.
    const std::vector<std::string> kai{"--size=24", "--typeface=kai", "--ink=#"};
    auto run = [&](std::vector<std::string> more) {
        // Copied on each call, so options added for one style do not pile up for the next. The
        // text is pushed last, after the options.
        std::vector<std::string> arguments = kai;
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back("中国\nHi");
        return renderWith("styles", testFonts, arguments);
    };
    const ProcessResult pixels = run({});
    ASSERT_EQ(pixels.exitCode, 0) << pixels.err;
    // The plain style prints one row for each row of pixels, which makes this count the measure
    // for the styles, the HTML and the SVG below.
    const long rows = std::count(pixels.out.begin(), pixels.out.end(), '\n');
    EXPECT_EQ(rows % 2, 0);  // two lines of the same height
    struct Case {
        std::string style;
        int rowsPerLine;  // pixel rows in one line of text
    };
    // The number is how many pixel rows one printed row holds: two for half and quadrant blocks,
    // four for braille.
    for (const Case& c :
         {Case{"wide", 1}, Case{"half", 2}, Case{"quadrant", 2}, Case{"braille", 4}}) {
        SCOPED_TRACE(c.style);
        const ProcessResult styled = run({"--style=" + c.style});
        EXPECT_EQ(styled.exitCode, 0);
        // Each text line is rounded up by itself before doubling, because a cell does not span two
        // lines. If a line were 27 pixels high, braille would need (27 + 3) / 4 = 7 rows, so 14
        // for both.
        EXPECT_EQ(std::count(styled.out.begin(), styled.out.end(), '\n'),
                  2 * ((rows / 2 + c.rowsPerLine - 1) / c.rowsPerLine));
    }
    const ProcessResult html = run({"--format=html"});
    EXPECT_NE(html.out.find("<pre"), std::string::npos);
    // The first row of the plain art has to appear unbroken inside the page.
    EXPECT_NE(html.out.find(pixels.out.substr(0, pixels.out.find('\n'))), std::string::npos);
    // At scale 1 a pixel is one unit, so the height attribute equals the number of rows.
    const ProcessResult svg = run({"--format=svg", "--scale=1"});
    EXPECT_NE(svg.out.find("height=\"" + std::to_string(rows) + "\""), std::string::npos)
        << svg.out.substr(0, 300);
}

TEST(RenderSizes, WithNoTypefaceInstalled32And48AreTheFontsGlyphsEnlargedSaidOnce) {
    // An empty font list leaves only the built-in glyphs, and their art at 16 pixels is the
    // pattern that the larger sizes must repeat.
    const ProcessResult at16 = renderWith("none", {}, {"--ink=#", "中国"});
    ASSERT_EQ(at16.exitCode, 0);
    for (const int factor : {2, 3}) {
        SCOPED_TRACE(factor);
        const ProcessResult scaled =
            renderWith("none", {}, {"--ink=#", "--size=" + std::to_string(16 * factor), "中国"});
        EXPECT_EQ(scaled.exitCode, 0);
        EXPECT_EQ(scaled.out, enlarged(at16.out, factor));
        // The whole of standard error is compared, so a second copy of the notice, one for each
        // character say, would fail.
        EXPECT_EQ(scaled.err, "kitvu: no CJK typeface for " + std::to_string(16 * factor) +
                                  " pixels is installed; the 16-pixel glyphs of kitvu.fnt and GNU "
                                  "Unifont are drawn " +
                                  (factor == 2 ? "twice" : "three times") + " as large\n");
    }
}

TEST(RenderSizes, RunsAtOnceWithAnEmptyCacheAllDrawTheSameAndLeaveItWhole) {
    // Eight runs started together all find the cache empty, ask fontconfig and write their
    // answers at once; then a run reads what they left.
    const ProcessResult alone = renderWith("at-once-reference", testFonts,
                                           {"--ink=#", "--size=24", "--typeface=kai", "中A한"});
    ASSERT_EQ(alone.exitCode, 0);
    ::setenv("FONTCONFIG_FILE", fontconfigWith("at-once", testFonts).c_str(), 1);
    // XDG_CACHE_HOME has to be set by this point, because a std::string cannot be built from the
    // null pointer that getenv returns otherwise.
    const std::filesystem::path cache = std::string(std::getenv("XDG_CACHE_HOME")) + "/kitvu";
    const std::string outputs = scratchFile("at-once");
    std::filesystem::create_directories(outputs);
    const std::string run = std::string(KITVU_PROGRAM) + " render --font=" + builtFont +
                            " --width=0 --ink=# --size=24 --typeface=kai 中A한";
    // The argument after the script becomes $0, which hands the folder to the shell without
    // pasting it into the command. The "&" starts the runs without waiting for one another, and
    // "wait" holds the shell until the last has ended.
    const ProcessResult together = runProcess(
        {"/bin/sh", "-c",
         "for i in 1 2 3 4 5 6 7 8; do " + run + " >\"$0/out$i\" 2>\"$0/err$i\" & done; wait",
         outputs});
    // A plain "wait" returns 0 whatever its jobs returned, so this speaks for the shell only. How
    // each run went is read from its own files below.
    ASSERT_EQ(together.exitCode, 0) << together.err;
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(readFile(outputs + "/out" + std::to_string(i)), alone.out);
        EXPECT_EQ(readFile(outputs + "/err" + std::to_string(i)), "");
    }
    // A choice, a fallback and the glyphs drawn, and no temporary file left behind.
    std::vector<std::string> kept;
    // Only the first six characters of a name are kept, enough to tell the three kinds apart.
    for (const auto& entry : std::filesystem::directory_iterator(cache)) {
        kept.push_back(entry.path().filename().string().substr(0, 6));
    }
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared. A leftover file would make the list longer than three and fail.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"choice", "fallba", "glyphs"}));
    // Calls runKitvu directly because FONTCONFIG_FILE still points at the shared configuration.
    // Going through renderWith would set up the configuration again and then unset the variable.
    const ProcessResult after = runKitvu({"render", "--font=" + builtFont, "--width=0", "--ink=#",
                                          "--size=24", "--typeface=kai", "中A한"});
    ::unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(after.out, alone.out);
    EXPECT_EQ(after.err, "");
    std::filesystem::remove_all(outputs);
}

TEST(RenderSizes, AFontFileOfBitmapsIsDrawnAtItsOwnSizeAndEnlargedAtOthers) {
    // kitvu.fnt exported as BDF: a strike of 16 pixels, read back through FreeType.
    const ProcessResult exported = runKitvu({"font", "--export=bdf", "--font=" + builtFont});
    ASSERT_EQ(exported.exitCode, 0);
    const std::string bdf = scratchFile("kitvu.bdf");
    writeFile(bdf, exported.out);
    // The same characters straight from kitvu.fnt are the reference for both runs that read the
    // exported file.
    const ProcessResult own = renderWith("bdf", {}, {"--ink=#", "汉字"});
    const ProcessResult at16 = renderWith("bdf", {}, {"--ink=#", "--font-file=" + bdf, "汉字"});
    EXPECT_EQ(at16.exitCode, 0);
    EXPECT_EQ(at16.err, "");
    // Equal art shows that the glyphs survive the way out to BDF and back in.
    EXPECT_EQ(at16.out, own.out);
    const ProcessResult at32 =
        renderWith("bdf", {}, {"--ink=#", "--size=32", "--font-file=" + bdf, "汉字"});
    EXPECT_EQ(at32.out, enlarged(own.out, 2));
    // Only part of the message is looked for, since what stands before "has no" is not under test.
    EXPECT_NE(at32.err.find("has no 32-pixel glyphs; its 16-pixel glyphs are drawn twice as large"),
              std::string::npos)
        << at32.err;
}

TEST(RenderSizes, APngReadBackHoldsTheArtEnlargedByTheScale) {
    const std::string picturePath = scratchFile("render-sizes.png");
    // Both polarities are tested, because a picture with paper and ink swapped could still have
    // the right shape.
    for (const bool invert : {false, true}) {
        SCOPED_TRACE(invert);
        std::vector<std::string> options{"--size=24", "--typeface=kai"};
        if (invert) {
            options.push_back("--invert");
        }
        std::vector<std::string> textArguments = options;
        // The blank is set to "." so that paper is written out too, and the two arts can be
        // compared as whole rows.
        textArguments.insert(textArguments.end(), {"--ink=#", "--blank=.", "中国"});
        const ProcessResult text = renderWith("png", testFonts, textArguments);
        std::vector<std::string> pngArguments = options;
        pngArguments.insert(pngArguments.end(), {"--format=png", "--scale=3", "中国"});
        const ProcessResult png = renderWith("png", testFonts, pngArguments);
        ASSERT_EQ(png.exitCode, 0) << png.err;
        // The reader takes a path and not bytes. Both passes write to the same file, the second
        // over the first.
        writeFile(picturePath, png.out);
        const std::optional<Bitmap> picture = readBitmapPng(picturePath);
        ASSERT_TRUE(picture);
        // White is 1 in the picture read back; ink is black.
        std::string art;
        for (int y = 0; y < picture->height; ++y) {
            for (int x = 0; x < picture->width; ++x) {
                art +=
                    picture->pixels[static_cast<std::size_t>(y * picture->width + x)] ? '.' : '#';
            }
            art += "\n";
        }
        // The text is drawn at scale 1 and enlarged here, so each of its cells must fill a 3 by 3
        // square of the picture.
        EXPECT_EQ(art, enlarged(text.out, 3));
    }
}

TEST(RenderSizes, TheListingAndTheSourcesOfEachGlyphAreSaid) {
    const ProcessResult listing =
        renderWith("list", {wenQuanYi12File, ukaiFile}, {"--list-typefaces"});
    EXPECT_EQ(listing.exitCode, 0);
    // Outline faces are listed without a size, while the bitmap typeface names the one size it
    // holds. The exact text also fixes the order and the tabs.
    EXPECT_EQ(listing.out,
              "AR PL UKai CN\toutline\nAR PL UKai HK\toutline\nAR PL UKai TW\toutline\n"
              "AR PL UKai TW MBE\toutline\nWenQuanYi Bitmap Song\tbitmap 12 px\n");
    const ProcessResult verbose = renderWith(
        "verbose", testFonts, {"--size=24", "--typeface=DejaVu Sans", "--verbose", "A中A\u2603"});
    EXPECT_EQ(verbose.exitCode, 0);
    // Compared only up to the bracket, so the name of the typeface that fontconfig picked stays
    // open. "A" is typed twice but expected once, and U+2603 is written as its three UTF-8 bytes.
    EXPECT_EQ(verbose.err.substr(0, verbose.err.find('(')),
              "kitvu: from DejaVu Sans: A\xe2\x98\x83\nkitvu: from fontconfig's fallback ");
    // The character must follow the closing bracket, which ties it to the fallback and not to
    // DejaVu Sans.
    EXPECT_NE(verbose.err.find("): 中\n"), std::string::npos) << verbose.err;
    // Converted to Taiwan's forms, drawn in the Taiwan face of the family.
    const ProcessResult taiwan =
        renderWith("verbose", testFonts, {"--size=24", "--face=traditional", "--verbose", "为"});
    EXPECT_EQ(taiwan.err, "kitvu: from AR PL UMing TW: 為\n");
}

TEST(RenderSizes, BadSizesNamesAndFilesAreSaidWithTheirStatus) {
    const std::string damaged = scratchFile("damaged.ttf");
    // The length 6 is given because the bytes include zeros, and a string built without it would
    // stop at the first one. The 300 filler characters make the file long but still no font.
    writeFile(damaged, std::string("\0\1\0\0\0\x0c", 6) + std::string(300, 'x'));
    struct Case {
        std::vector<std::string> arguments;
        // 2 stands for a mistake in the options, which also brings the hint about --help. 1 stands
        // for a typeface or file that could not be used.
        int exitCode;
        std::string err;
    };
    // Sizes 0 and 1000 lie on either side of the range from 8 to 128, so both limits are tested.
    const Case cases[] = {
        {{"--size=0", "中"},
         2,
         "kitvu render: invalid --size '0' (a number of pixels from 8 to 128)\nTry 'kitvu "
         "render --help' for more information.\n"},
        {{"--size=1000", "中"},
         2,
         "kitvu render: invalid --size '1000' (a number of pixels from 8 to 128)\nTry 'kitvu "
         "render --help' for more information.\n"},
        {{"--scale=2", "中"},
         2,
         "kitvu render: --scale enlarges a PNG or SVG picture: give --format=png or svg "
         "too\nTry 'kitvu render --help' for more information.\n"},
        {{"--typeface=Comic Hanzi", "中"},
         1,
         "kitvu: no typeface named \"Comic Hanzi\" is installed ('kitvu render "
         "--list-typefaces' lists those that are)\n"},
        {{"--font-file=" + damaged, "中"},
         1,
         "kitvu: " + damaged + ": not a font file that FreeType can read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const ProcessResult result = renderWith("bad", testFonts, c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        // A refused command must leave standard output empty, so that a redirected file does not
        // receive half a drawing or the message itself.
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace kitvu::test
