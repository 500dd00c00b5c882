// A copy of an outline source (for another drawing thread) reads the same mapping of the font
// and draws every glyph as the source does; a damaged font still gives its reason.
#include "platform/typefaces/freetype_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/fake_host.h"
#include "support/test_fonts.h"

namespace kitvu {
namespace {

TEST(FreeTypeSource, ACopyDrawsEveryGlyphAsTheOriginal) {
    const std::shared_ptr<FreeTypeLibrary> library = FreeTypeLibrary::start();
    std::string problem;
    const std::unique_ptr<FreeTypeSource> original =
        FreeTypeSource::open(library, test::ukaiFile, 0, 24, {24, 0, 0}, problem);
    ASSERT_NE(original, nullptr) << problem;
    const std::unique_ptr<FreeTypeSource> copy = original->copy(FreeTypeLibrary::start());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->lineHeight(), original->lineHeight());
    EXPECT_EQ(copy->baseline(), original->baseline());
    for (const char32_t c : {U'中', U'国', U'g', U'\u00C5', U'\U00010000'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        GlyphBitmap mine;
        GlyphBitmap theirs;
        ASSERT_EQ(copy->glyph(c, theirs), original->glyph(c, mine));
        EXPECT_EQ(theirs.width, mine.width);
        EXPECT_EQ(theirs.height, mine.height);
        EXPECT_EQ(theirs.rows, mine.rows);
    }
}

TEST(FreeTypeSource, ADamagedFontIsNoFontFreeTypeCanRead) {
    test::TemporaryFolder folder;
    {
        // The first 4 KB of a real collection: a directory whose tables lie past the end.
        std::ifstream whole(test::ukaiFile, std::ios::binary);
        std::string start(4096, '\0');
        whole.read(start.data(), static_cast<std::streamsize>(start.size()));
        std::ofstream("cut.ttc", std::ios::binary) << start;
    }
    std::ofstream("empty.ttf").flush();
    for (const char* file : {"cut.ttc", "empty.ttf"}) {
        SCOPED_TRACE(file);
        std::string problem;
        EXPECT_EQ(FreeTypeSource::open(FreeTypeLibrary::start(), file, 0, 24, {24, 0, 0}, problem),
                  nullptr);
        EXPECT_EQ(problem, "not a font file that FreeType can read");
    }
}

// 中 of this font is a box from (0, -16000) to (16000, 16000) in an em of 16 units: at 32 pixels
// FreeType would make a bitmap of 32,000 by 64,000 pixels (250 MB) for it, only for the cell to
// cut it. It is not drawn, so a source after it draws the character.
TEST(FreeTypeSource, AnOutlineReachingFarBeyondItsCellIsNotDrawn) {
    std::string problem;
    const std::unique_ptr<FreeTypeSource> source = FreeTypeSource::open(
        FreeTypeLibrary::start(), KITVU_TEST_DATA "/typefaces/reaching_outline.ttf", 0, 32,
        {32, 0, 0}, problem);
    ASSERT_NE(source, nullptr) << problem;
    EXPECT_TRUE(source->holds(U'中'));
    GlyphBitmap glyph;
    EXPECT_FALSE(source->glyph(U'中', glyph));
}

}  // namespace
}  // namespace kitvu
