// The glyph character table agrees with the font file of the same build and finds the records
// of simplified, traditional and symbol characters.
#include "font/glyph_characters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

#include "font/glyph_table_data.h"

namespace kitvu {
namespace {

// Checks the lookups from glyph to character, character to glyph and glyph to hash against the
// built font file and against each other. The font's bytes are read once, on the first call, and
// kept for the whole run. A file that does not open gives an empty vector rather than an error, so
// the size has to be checked before a pointer into the bytes is formed.
const std::vector<std::uint8_t>& builtFont() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream in(KITVU_BUILD_DIR "/kitvu.fnt", std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

TEST(GlyphCharacters, EveryRecordHashMatchesTheBuiltFont) {
    // Each face takes 4418 records of 32 bytes, 141376 in all, so the last record read below ends
    // at byte 282752, just what is asked for here. A missing or short file stops the test instead
    // of being read past its end.
    ASSERT_GE(builtFont().size(), 2u * 141376u);
    for (int face = 0; face < 2; ++face) {
        for (std::int16_t glyph = 1; glyph <= 4418; ++glyph) {
            const std::uint8_t* bytes = builtFont().data() + face * 141376 + (glyph - 1) * 32;
            ASSERT_EQ(hashGlyphBytes(bytes), glyphRecordHash(face, glyph))
                << "face " << face << " glyph " << glyph;
        }
    }
}

TEST(GlyphCharacters, RecordsStandForTheirGb2312Characters) {
    struct Case {
        int face;
        // Glyphs count from 1, 94 to a row: 0xA3A1 is row 3, cell 1, so 2 * 94 + 1 = 189. The
        // hanzi rows sit eight lower than their GB2312 numbers: 0xB0A1 is row 16, cell 1, so 7 *
        // 94 + 1 = 659, and 0xD7F9 is row 55, cell 89, so 46 * 94 + 89 = 4413.
        std::int16_t glyph;
        char32_t character;
    };
    // clang-format off
    const Case cases[] = {
        {0, 1, U'\u3000'},  // 0xA1A1, the ideographic space, in both faces
        {1, 1, U'\u3000'},
        {0, 189, U'！'},     // 0xA3A1, row 3: the full-width forms
        {0, 659, U'啊'},     // 0xB0A1, the first hanzi
        {0, 4413, U'座'},    // 0xD7F9, the last level-one hanzi
        {0, 4414, 0},        // an empty position after it
        {1, 4418, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "face " << c.face << " glyph " << c.glyph);
        EXPECT_EQ(glyphCharacter(c.face, c.glyph), c.character);
    }
}

TEST(GlyphCharacters, TheTraditionalFaceHoldsTheTraditionalForm) {
    const auto han = glyphForCharacter(0, U'汉');
    ASSERT_TRUE(han);
    EXPECT_EQ(glyphCharacter(1, *han), U'漢');
    // Both sides are optionals, so this demands the same record number in the other face, not just
    // that something is found.
    EXPECT_EQ(glyphForCharacter(1, U'漢'), han);
    EXPECT_FALSE(glyphForCharacter(0, U'漢'));
    EXPECT_FALSE(glyphForCharacter(1, U'汉'));
    // A hanzi whose traditional form is itself is found in both faces at one record.
    const auto zi = glyphForCharacter(0, U'字');
    ASSERT_TRUE(zi);
    EXPECT_EQ(glyphForCharacter(1, U'字'), zi);
}

TEST(GlyphCharacters, EveryCharacterOfAFaceLeadsBackToARecordOfIt) {
    for (int face = 0; face < 2; ++face) {
        for (std::int16_t glyph = 1; glyph <= 4418; ++glyph) {
            const char32_t c = glyphCharacter(face, glyph);
            if (c == 0) {
                continue;
            }
            const auto found = glyphForCharacter(face, c);
            ASSERT_TRUE(found) << "face " << face << " glyph " << glyph;
            // Compares characters, not glyph numbers, so a character held by two records may lead
            // back to either.
            EXPECT_EQ(glyphCharacter(face, *found), c);
        }
    }
}

TEST(GlyphCharacters, EveryCodePointBeyondTheFirstPlaneFindsWhatASearchOfTheSortedRecordsFinds) {
    for (int face = 0; face < 2; ++face) {
        const glyph_table::CharacterRecord* const first = glyph_table::byCharacter[face];
        const glyph_table::CharacterRecord* const last =
            first + glyph_table::byCharacterCount[face];
        const glyph_table::CharacterRecord* next = first;
        for (char32_t c = 0x10000; c <= 0x10FFFF; ++c) {
            // The records are sorted by character: the next one is c's, or c has none.
            std::optional<std::int16_t> expected;
            if (next != last && next->character == c) {
                expected = next->glyph;
                ++next;
            }
            ASSERT_EQ(glyphForCharacter(face, c), expected)
                << "face " << face << " U+" << std::hex << static_cast<unsigned>(c);
        }
        // A record out of order, repeated or below U+10000 would never be matched and would hold
        // the cursor short of the end.
        EXPECT_EQ(next, last);
    }
}

TEST(GlyphCharacters, TheFirstPlaneFindsExactlyTheCharactersOfTheRecords) {
    for (int face = 0; face < 2; ++face) {
        std::set<char32_t> recorded;
        for (std::int16_t glyph = 1; glyph <= glyphRecordsPerFace; ++glyph) {
            if (const char32_t c = glyphCharacter(face, glyph); c != 0 && c < 0x10000) {
                recorded.insert(c);
            }
        }
        std::set<char32_t> found;
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (glyphForCharacter(face, c)) {
                found.insert(c);
            }
        }
        // Equal sets rule out both a recorded character that is not found and a found one that has
        // no record.
        EXPECT_EQ(found, recorded) << "face " << face;
    }
}

TEST(GlyphCharacters, OutsideTheFontThereIsNothing) {
    EXPECT_EQ(glyphCharacter(2, 1), 0u);
    EXPECT_EQ(glyphCharacter(0, 0), 0u);
    EXPECT_EQ(glyphCharacter(0, 4419), 0u);
    EXPECT_EQ(glyphRecordHash(-1, 1), 0u);
    EXPECT_FALSE(glyphForCharacter(0, U'A'));
    EXPECT_FALSE(glyphForCharacter(0, 0));
    EXPECT_FALSE(glyphForCharacter(3, U'字'));
}

}  // namespace
}  // namespace kitvu
