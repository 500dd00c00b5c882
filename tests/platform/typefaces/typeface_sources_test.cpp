// The FreeType and fontconfig sources on real fonts that the set-up script installs, each test
// with a fontconfig configuration of its own folder: 中国 from a bitmap strike, from an outline
// at 24 and 48 pixels, in Kai; Latin and hanzi on one baseline; what the typeface lacks taken
// from fontconfig's fallback; no typeface at all; bad files and names; the listing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "codes/utf8.h"
#include "font/glyph_cells.h"
#include "font/glyph_chain.h"
#include "platform/typefaces/typeface_sources.h"
#include "support/expected_text.h"
#include "support/fake_host.h"
#include "support/test_fonts.h"

namespace kitvu {
namespace {

using test::dejaVuFile;
using test::ukaiFile;
using test::umingFile;
using test::wenQuanYi12File;

// Opens typeface sources under a fontconfig configuration made for the test, draws text with them
// as rows of '#' and '.', and compares the result with stored pictures, names and messages.
// openWith() points fontconfig at the fonts a test allows, so the other fonts of the machine do
// not change the outcome. artOf() then puts the opened sources into one GlyphChain and draws
// through it. The tests need these four font files to be installed.
const std::vector<std::string> testFonts{wenQuanYi12File, umingFile, ukaiFile, dejaVuFile};

TypefaceSources openWith(const std::string& configName, const std::vector<std::string>& fonts,
                         TypefaceRequest request) {
    ::setenv("FONTCONFIG_FILE", test::fontconfigWith(configName, fonts).c_str(), 1);
    // The variable must be set before the sources are opened. It stays set for the whole process,
    // so each test sets its own.
    return openTypefaceSources(request);
}

// The art of `text` drawn by the sources, '#' for ink, the cells side by side; a character no
// source holds is a column of '?'.
std::string artOf(const TypefaceSources& sources, const std::string& text) {
    // The sources go into the chain in the order in which they were opened, the chosen typeface
    // before the fallback.
    GlyphChain chain(sources.lineHeight);
    for (const NamedSource& named : sources.sources) {
        chain.add(named.source, named.name);
    }
    std::vector<std::string> rows(static_cast<std::size_t>(sources.lineHeight));
    for (std::size_t at = 0; at < text.size();) {
        const utf8::Decoded decoded = utf8::decodeFirst(std::string_view(text).substr(at));
        at += decoded.length;
        GlyphBitmap drawn;
        const GlyphBitmap* cell = chain.glyph(decoded.character, drawn) ? &drawn : nullptr;
        for (int y = 0; y < sources.lineHeight; ++y) {
            std::string& row = rows[static_cast<std::size_t>(y)];
            // One column in each row, so the rows stay equally long.
            if (cell == nullptr) {
                row += '?';
                continue;
            }
            // Cells may differ in width; each one lengthens every row by its own width.
            for (int x = 0; x < cell->width; ++x) {
                row += cellPixel(*cell, x, y) ? '#' : '.';
            }
        }
    }
    std::string art;
    for (const std::string& row : rows) {
        art += row + "\n";
    }
    return art;
}

TEST(TypefaceSources, ZhongGuoAtEachSizeFromTheSourceChosenForIt) {
    struct Case {
        const char* name;  // tests/data/typefaces/NAME.txt
        int size;
        std::string typeface;
        std::string family;  // what draws it
    };
    // The same size can come from different sources: 24 pixels give UMing when no typeface is
    // named, UKai for "kai", and the WenQuanYi strike when that is named. That font has only a
    // 12-pixel bitmap, so its glyphs are doubled to reach 24.
    const Case cases[] = {
        {"zhongguo_12_wenquanyi_strike", 12, "", "WenQuanYi Bitmap Song"},
        {"zhongguo_16_uming_strike", 16, "song", "AR PL UMing CN"},
        {"zhongguo_24_uming_outline", 24, "", "AR PL UMing CN"},
        {"zhongguo_48_uming_outline", 48, "", "AR PL UMing CN"},
        {"zhongguo_24_ukai_outline", 24, "kai", "AR PL UKai CN"},
        {"zhongguo_24_wenquanyi_doubled", 24, "WenQuanYi Bitmap Song", "WenQuanYi Bitmap Song"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TypefaceSources sources = openWith("each-size", testFonts, {c.size, c.typeface, ""});
        ASSERT_EQ(sources.problem, "");
        // Stops here when there is no source, because the next line reads the first one.
        ASSERT_FALSE(sources.sources.empty());
        EXPECT_EQ(sources.sources[0].name, c.family);
        EXPECT_EQ(sources.lineHeight, c.size);
        test::expectSameAsFile(std::string("typefaces/") + c.name + ".txt", artOf(sources, "中国"));
    }
}

TEST(TypefaceSources, LatinAndHanziShareOneBaselineEachAsWideAsItsAdvance) {
    const TypefaceSources sources = openWith("baseline", testFonts, {24, "kai", ""});
    ASSERT_EQ(sources.problem, "");
    const std::string art = artOf(sources, "Hag中");
    test::expectSameAsFile("typefaces/latin_with_hanzi_24_ukai.txt", art);
    // H and a stand on the same row (UKai's Latin sits a little above the ideographs' baseline,
    // as the font draws it), the tail of g below it, 中 down to the baseline.
    const std::size_t width = art.find('\n') + 1;
    // The lowest row with ink in the columns from `from` up to but not including `to`; -1 if they
    // are blank.
    auto lastInkRow = [&](std::size_t from, std::size_t to) {
        int last = -1;
        for (int y = 0; y < sources.lineHeight; ++y) {
            for (std::size_t x = from; x < to; ++x) {
                if (art[static_cast<std::size_t>(y) * width + x] == '#') {
                    last = y;
                }
            }
        }
        return last;
    };
    // At 24 pixels the Latin letters are 12 columns wide and the ideograph 24: H takes 0 to 11, a
    // 12 to 23, g 24 to 35 and 中 36 to 59. A change in an advance would shift these ranges.
    const int latinBase = lastInkRow(0, 12);
    EXPECT_EQ(lastInkRow(12, 24), latinBase);
    // The tail must reach at least three rows below the foot of the H.
    EXPECT_GT(lastInkRow(24, 36), latinBase + 2);
    EXPECT_EQ(lastInkRow(36, 60), sources.baseline);
}

TEST(TypefaceSources, WhatTheTypefaceLacksComesFromFontconfigsFallbackAndIsNamed) {
    const TypefaceSources sources = openWith("fallback", testFonts, {24, "DejaVu Sans", ""});
    ASSERT_EQ(sources.problem, "");
    ASSERT_EQ(sources.sources.size(), 2u);
    EXPECT_EQ(sources.sources[0].name, "DejaVu Sans");
    EXPECT_FALSE(sources.sources[0].source->holds(U'中'));
    EXPECT_TRUE(sources.sources[1].source->holds(U'中'));
    const std::string fallbackFamily = sources.sources[1].nameOf(U'中');
    // UMing and UKai both hold the character and both begin like this; which of them is offered is
    // left to fontconfig.
    EXPECT_TRUE(fallbackFamily.starts_with("AR PL U")) << fallbackFamily;
    test::expectSameAsFile("typefaces/fallback_24_dejavu.txt", artOf(sources, "A中"));
}

TEST(TypefaceSources, HangulBesideAChineseTypefaceIsDrawnByAKoreanOneAtTheSameSize) {
    // WenQuanYi Zen Hei holds hangul; UKai does not.
    for (const int size : {12, 24}) {
        SCOPED_TRACE(size);
        const TypefaceSources sources =
            openWith("hangul", {test::ukaiFile, test::zenHeiFile}, {size, "kai", ""});
        ASSERT_EQ(sources.problem, "");
        ASSERT_EQ(sources.sources.size(), 2u);
        EXPECT_FALSE(sources.sources[0].source->holds(U'한'));
        EXPECT_TRUE(sources.sources[1].nameOf(U'한').starts_with("WenQuanYi Zen Hei"));
        GlyphBitmap drawn;
        ASSERT_TRUE(sources.sources[1].source->glyph(U'한', drawn));
        EXPECT_EQ(drawn.height, sources.lineHeight);
        EXPECT_GE(drawn.width, size * 3 / 4);
    }
}

TEST(TypefaceSources, WithNoTypefaceInstalledOnlyUnifontIsLeftAndThatIsSaid) {
    const TypefaceSources sources = openWith("empty", {}, {32, "", ""});
    EXPECT_EQ(sources.problem, "");
    EXPECT_TRUE(sources.sources.empty());
    EXPECT_EQ(sources.lineHeight, 32);
    EXPECT_EQ(sources.baseline, 28);
    EXPECT_EQ(sources.notices,
              std::vector<std::string>{"no CJK typeface for 32 pixels is installed; the 16-pixel "
                                       "glyphs of kitvu.fnt and GNU Unifont are drawn twice as "
                                       "large"});
}

TEST(TypefaceSources, BadFilesAndNamesAreSaidClearly) {
    // The process id keeps test programs running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kitvu-bad-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The first 64 KiB of a real font: its tables point past the end.
    const std::string damaged = (folder / "damaged.ttf").string();
    {
        std::ifstream in(umingFile, std::ios::binary);
        std::string bytes(64 * 1024, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The file ends up 512 bytes long: the real font's first 12 bytes, then 500 times 'x' in
        // place of its table directory.
        std::ofstream(damaged, std::ios::binary) << bytes.substr(0, 12) << std::string(500, 'x');
    }
    struct Case {
        TypefaceRequest request;
        // Empty when the request names a typeface and no file.
        std::string problemFile;
        std::string problem;
    };
    const Case cases[] = {
        {{24, "", damaged}, damaged, "not a font file that FreeType can read"},
        {{24, "", (folder / "none.ttf").string()},
         (folder / "none.ttf").string(),
         "No such file or directory"},
        {{24, "Comic Hanzi", ""},
         "",
         "no typeface named \"Comic Hanzi\" is installed ('kitvu render --list-typefaces' lists "
         "those that are)"},
        {{24, "kai", ""}, "", "no Kai typeface is installed (fonts-arphic-ukai has one)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // Only UMing is configured, which is why asking for "kai" must fail.
        const TypefaceSources sources = openWith("bad", {umingFile}, c.request);
        EXPECT_EQ(sources.problemFile, c.problemFile);
        EXPECT_EQ(sources.problem, c.problem);
    }
    // A font of no CJK draws what it has, and says where the rest comes from.
    const TypefaceSources latin = openWith("bad", {umingFile}, {24, "", dejaVuFile});
    EXPECT_EQ(latin.problem, "");
    EXPECT_EQ(latin.notices,
              std::vector<std::string>{
                  dejaVuFile + " holds no Chinese, Japanese or Korean characters; those come "
                               "from the fonts that fontconfig offers"});
    // artOf() marks a character that no source holds with '?', so its absence shows that the
    // fallback supplied 中.
    EXPECT_EQ(artOf(latin, "中").find('?'), std::string::npos);
    // Reached even after a failed check, since the checks above are EXPECTs, which do not leave
    // the test.
    std::filesystem::remove_all(folder);
}

// A BDF of one glyph, 中, four rows of ink `bbx` ("W H X Y") placed, `dwidth` pixels wide, with
// the sizes and the family the file claims.
std::string bdfOf(int pixelSize, int pointSize, long dwidth, const std::string& bbx,
                  const std::string& family = "Claims") {
    return "STARTFONT 2.1\nFONT -test-claims-medium-r-normal--16-160-75-75-c-160-iso10646-1\n"
           "SIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 -2\nSTARTPROPERTIES 5\nFAMILY_NAME \"" +
           family + "\"\nPIXEL_SIZE " + std::to_string(pixelSize) + "\nPOINT_SIZE " +
           std::to_string(pointSize) +
           "\nFONT_ASCENT 14\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\nSTARTCHAR U+4E2D\n"
           "ENCODING 20013\nSWIDTH 1000 0\nDWIDTH " +
           std::to_string(dwidth) + " 0\nBBX " + bbx +
           "\nBITMAP\nFFFF\n8001\n8001\nFFFF\nENDCHAR\nENDFONT\n";
}

// What a font file claims of its glyphs is bounded: a strike of no pixels is no strike, an
// advance of two thousand million pixels is cut to four ems, ink placed 100,000 pixels away is
// cut off, each at the cost of the cell's pixels; its family's name does not matter; a FIFO is
// refused without waiting for a writer.
TEST(TypefaceSources, FontFilesClaimingAnySizeEndInAnErrorOrInCellsOfBoundedSize) {
    test::TemporaryFolder folder;
    ASSERT_EQ(::mkfifo("fifo.bdf", 0644), 0);
    struct Case {
        const char* file;
        std::string bdf;
        std::string problem;  // empty: drawn, 中 in a cell `width` wide
        int width;
        bool inked;
    };
    const Case cases[] = {
        {"no-size.bdf", bdfOf(0, 0, 16, "16 4 0 0"), "holds no glyphs of any size", 0, false},
        {"tiny.bdf", bdfOf(0, 1, 16, "16 4 0 0"), "holds no glyphs of any size", 0, false},
        {"plain.bdf", bdfOf(16, 160, 16, "16 4 0 0"), "", 16, true},
        {"wide.bdf", bdfOf(16, 160, 2000000000, "16 4 0 0"), "", 64, true},
        {"backwards.bdf", bdfOf(16, 160, -2000000000, "16 4 0 0"), "", 0, false},
        {"far-right.bdf", bdfOf(16, 160, 16, "16 4 100000 0"), "", 16, false},
        {"far-up.bdf", bdfOf(16, 160, 16, "16 4 0 100000"), "", 16, false},
        {"far-down.bdf", bdfOf(16, 160, 16, "16 4 0 -100000"), "", 16, false},
        // The file is drawn whatever its family is called, a generic name or none.
        {"named-kai.bdf", bdfOf(16, 160, 16, "16 4 0 0", "kai"), "", 16, true},
        {"unnamed.bdf", bdfOf(16, 160, 16, "16 4 0 0", ""), "", 16, true},
        {"fifo.bdf", "", "a FIFO, not a font file", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.bdf.empty()) {
            std::ofstream(c.file) << c.bdf;
        }
        const TypefaceSources sources = openWith("claims", {}, {16, "", c.file});
        EXPECT_EQ(sources.problem, c.problem);
        if (!c.problem.empty()) {
            EXPECT_EQ(sources.problemFile, c.file);
            continue;
        }
        ASSERT_FALSE(sources.sources.empty());
        GlyphBitmap drawn;
        ASSERT_TRUE(sources.sources[0].source->glyph(U'中', drawn));
        EXPECT_EQ(drawn.width, c.width);
        EXPECT_EQ(drawn.height, 16);
        EXPECT_EQ(std::count(drawn.rows.begin(), drawn.rows.end(), 0) !=
                      static_cast<std::ptrdiff_t>(drawn.rows.size()),
                  c.inked);
    }
}

TEST(TypefaceSources, AFaceOfACollectionIsChosenByItsFamily) {
    // No font is configured, so the faces can only come from the file itself; with no family given
    // it is the first one.
    const TypefaceSources first = openWith("collection", {}, {24, "", umingFile});
    ASSERT_EQ(first.problem, "");
    EXPECT_EQ(first.sources[0].name, "AR PL UMing CN");
    // The case of the letters does not matter, but the whole name does: "AR PL UMing TW MBE" is in
    // the same file and is not taken.
    const TypefaceSources taiwan = openWith("collection", {}, {24, "ar pl uming tw", umingFile});
    ASSERT_EQ(taiwan.problem, "");
    EXPECT_EQ(taiwan.sources[0].name, "AR PL UMing TW");
    // The file is a good font, so the problem names the family and lists those it does hold.
    const TypefaceSources none = openWith("collection", {}, {24, "AR PL UKai CN", umingFile});
    EXPECT_EQ(none.problemFile, umingFile);
    EXPECT_EQ(none.problem,
              "holds no face of the family \"AR PL UKai CN\" (it holds AR PL UMing CN, AR PL "
              "UMing HK, AR PL UMing TW, AR PL UMing TW MBE)");
}

TEST(TypefaceSources, TheListingNamesTheCjkFamiliesOfTheConfiguration) {
    ::setenv("FONTCONFIG_FILE", test::fontconfigWith("listing", testFonts).c_str(), 1);
    std::string problem;
    // A tab parts the family from its forms, and the order counts in the comparison. DejaVu Sans
    // is configured too but must not appear, as it has no CJK characters.
    const std::vector<std::string> expected{
        "AR PL UKai CN\toutline",
        "AR PL UKai HK\toutline",
        "AR PL UKai TW\toutline",
        "AR PL UKai TW MBE\toutline",
        "AR PL UMing CN\toutline, bitmap 11 12 13 14 15 16 px",
        "AR PL UMing HK\toutline, bitmap 11 12 13 14 15 16 px",
        "AR PL UMing TW\toutline, bitmap 11 12 13 14 15 16 px",
        "AR PL UMing TW MBE\toutline, bitmap 11 12 13 14 15 16 px",
        "WenQuanYi Bitmap Song\tbitmap 12 px",
    };
    EXPECT_EQ(listInstalledTypefaces(problem), expected);
    EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace kitvu
