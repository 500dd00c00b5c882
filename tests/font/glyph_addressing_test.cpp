#include "core/glyph_position.h"

#include <gtest/gtest.h>

#include "core/file_access.h"
#include "support/fake_host.h"

namespace kitvu::test {
namespace {

TEST(GlyphFromCode, MapsBytePairsWithoutTestingTheRange) {
    struct Case {
        int lead;
        int trail;
        int glyph;
    };
    const Case cases[] = {
        {0xA1, 0xA1, 1},     // the ideographic space
        {0xA7, 0xFE, 658},   // the last symbol position
        {0xB0, 0xA1, 659},   // the first hanzi
        {0xD7, 0xF9, 4413},  // the last hanzi of GB2312 level one
        {0xD7, 0xFE, 4418},  // the last record of a face
        {0xA8, 0xA1, 659},   // 0xA8..0xAF are not shifted and alias 0xB0..0xB7
        {0xAF, 0xFE, 1410},
        {0xD8, 0xA1, 4419},  // one past the face: glyph 1 of face 2 when read in face 1
        {0xA2, 0xA0, 94},    // a low trail byte falls into the row before
        {0xA1, 0xA0, 0},     // and below glyph 1
        {0x41, 0x42, -9118},
        {0xFF, 0xFF, 8179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.lead << " " << c.trail);
        EXPECT_EQ(glyphFromCode(c.lead, c.trail), c.glyph);
    }
}

TEST(GlyphPosition, CountsThirtyTwoBytesAGlyphFromTheCurrentFace) {
    struct Case {
        int glyph;
        int row;
        std::int32_t faceOffset;
        std::int32_t position;
    };
    const Case cases[] = {
        {1, 1, 0, 1},
        {1, 2, 0, 3},
        {1, 16, 0, 31},
        {2, 1, 0, 33},
        {200, 1, 0, 6369},
        {1, 1, 141376, 141377},
        {4418, 16, 141376, 282751},  // its second byte is the last byte of face 2
        {4419, 1, 0, 141377},        // past face 1 lies face 2
        {8837, 1, 141376, 424129},   // positions beyond 65,535 and the title
        {0, 1, 0, -31},              // below 1: the seek will refuse it
        {-9118, 1, 0, -291807},
    };
    TemporaryFolder folder;
    FakeMachine machine;
    machine.program.state.glyphSize = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "glyph " << c.glyph << " row " << c.row << " offset " << c.faceOffset);
        machine.program.state.faceOffset = c.faceOffset;
        EXPECT_EQ(glyphPosition(machine.program, static_cast<GlyphNumber>(c.glyph),
                                static_cast<std::int16_t>(c.row)),
                  c.position);
    }
}

TEST(GlyphPosition, FindsTheRowsOfThePatternFontInBothFaces) {
    TemporaryFolder folder;
    writeFile("kitvu.fnt", makeFontFile(""));
    FakeMachine machine;
    Program& p = machine.program;
    p.state.glyphSize = 16;
    openBinary(p, "kitvu.fnt", fontFileNumber);
    for (const int face : {0, 1}) {
        p.state.faceOffset = face * faceSize;
        for (const int glyph : {1, 200, 4418}) {
            for (const int row : {1, 9, 16}) {
                SCOPED_TRACE(testing::Message()
                             << "face " << face << " glyph " << glyph << " row " << row);
                seekTo(p, fontFileNumber,
                       glyphPosition(p, static_cast<GlyphNumber>(glyph),
                                     static_cast<std::int16_t>(row)));
                const auto [first, second] = patternRow(glyph, row, face);
                EXPECT_EQ(readByte(p, fontFileNumber), first);
                EXPECT_EQ(readByte(p, fontFileNumber), second);
            }
        }
    }
}

}  // namespace
}  // namespace kitvu::test
