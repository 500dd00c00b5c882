/*
 * Checks how glyph records from the font file reach the screen, one at a time and as the strip of
 * 39. The calls communicate through the program state: stripCursor picks the glyph, faceOffset the
 * face, and drawX and drawY the place. drawGlyph leaves cursor and place as they were, while
 * drawStrip moves the cursor past what it drew. A caller that wants the same strip again must
 * therefore move the cursor back before redrawStrip.
 */
#include "screen/glyph_strip.h"

#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "support/golden.h"

namespace kitvu::test {
namespace {

// Set pixels outside the rectangle x0..x1 by y0..y1.
int pixelsOutside(const DisplaySurface& surface, int x0, int y0, int x1, int y1) {
    // Both corners belong to the rectangle. With x1 below x0 nothing is inside, and every set
    // pixel on the surface is counted.
    int count = 0;
    for (int y = 0; y < DisplaySurface::height; ++y) {
        for (int x = 0; x < DisplaySurface::width; ++x) {
            const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            count += !inside && surface.pixel(x, y) != 0;
        }
    }
    return count;
}

void expectStripOf(const DisplaySurface& surface, int first, int face) {
    // Positions 0..38 are 39 glyphs; the last starts at 2 + 16 * 38 = 610 and ends at 625.
    for (int i = 0; i <= 38; ++i) {
        SCOPED_TRACE(testing::Message() << "strip position " << i << ", glyph " << first + i);
        EXPECT_EQ(pixelRows(surface, 2 + 16 * i, 416, 16, 16), patternGlyph(first + i, face));
    }
}

// The picture has no left-right or top-bottom symmetry, so mirrored bits, swapped bytes or
// reversed rows cannot pass unnoticed.
const Picture arrowGlyph = {
    "................", "#...............", "##..............", "###.............",
    "####............", "#####...........", "######.........#", "#######.......##",
    "########.....###", "#########...####", "##########..####", "###########.####",
    "................", "..##........##..", ".#..#......#..#.", "################",
};

TEST(GlyphStrip, DrawsAGlyphRecordAsItsSixteenRows) {
    TemporaryFolder folder;
    std::string font = makeFontFile("");
    setGlyph(font, 200, 0, arrowGlyph);
    FakeMachine machine;
    startWithFont(machine, font);
    ProgramState& s = machine.program.state;
    s.stripCursor = 200;
    s.drawX = 300;
    s.drawY = 100;

    drawGlyph(machine.program);

    EXPECT_EQ(pixelRows(machine.program.screen, 300, 100, 16, 16), arrowGlyph);
    EXPECT_EQ(pixelsOutside(machine.program.screen, 300, 100, 315, 115), 0);
    EXPECT_EQ(s.stripCursor, 200);
    EXPECT_EQ(s.drawX, 300);
    EXPECT_EQ(s.drawY, 100);
    // The image keeps the glyph: its size words, then the record's bytes, first byte low.
    EXPECT_EQ(s.glyphImage[1], 16);
    EXPECT_EQ(s.glyphImage[2], 16);
    EXPECT_EQ(static_cast<std::uint16_t>(s.glyphImage[3]), 0x0000);
    // Row r is word r + 2. Row 7 is "######.........#", bytes 0xFC and 0x01, and with the first
    // byte low they make 0x01FC.
    EXPECT_EQ(static_cast<std::uint16_t>(s.glyphImage[9]), 0x01FC);   // row 7
    EXPECT_EQ(static_cast<std::uint16_t>(s.glyphImage[18]), 0xFFFF);  // row 16
    EXPECT_EQ(static_cast<std::uint16_t>(s.glyphImage[16]), 0x0C30);  // row 14
}

TEST(GlyphStrip, DrawsThirtyNineGlyphsAndMovesTheCursorPastThem) {
    struct Case {
        int first;
        int face;
    };
    // 1 and 4,376 are the lowest and highest strips the main loop shows.
    const Case cases[] = {{1, 0}, {200, 0}, {4376, 0}, {4376, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strip from " << c.first << " in face " << c.face);
        TemporaryFolder folder;
        FakeMachine machine;
        startWithFont(machine, makeFontFile(""));
        ProgramState& s = machine.program.state;
        // Faces lie faceSize apart, so the same glyph number reads the other face once the offset
        // is set.
        s.faceOffset = c.face * faceSize;
        s.stripCursor = static_cast<std::int16_t>(c.first);

        drawStrip(machine.program);

        expectStripOf(machine.program.screen, c.first, c.face);
        EXPECT_EQ(pixelsOutside(machine.program.screen, 2, 416, 625, 431), 0);
        EXPECT_EQ(s.stripCursor, c.first + 39);
        // The place stays at the last glyph drawn, unlike the cursor, which already points to the
        // next one.
        EXPECT_EQ(s.drawX, 610);
        EXPECT_EQ(s.drawY, 416);
    }
}

TEST(GlyphStrip, RedrawAfterAFaceSwitchShowsTheSameGlyphsFromFaceTwo) {
    TemporaryFolder folder;
    FakeMachine machine;
    startWithFont(machine, makeFontFile(""));
    ProgramState& s = machine.program.state;
    s.stripCursor = 200;
    drawStrip(machine.program);
    // Marks on both sides of the band's edges: the band 1..631 by 415..432 is cleared.
    DisplaySurface& screen = machine.program.screen;
    // The box lies one pixel outside the band, with corners at (0, 414) and (632, 433). Clearing
    // too much would break it, and clearing too little would leave old strip pixels.
    screen.drawBox(0, 414, 632, 19, 1);

    s.faceOffset = faceSize;
    // drawStrip left the cursor at 239, so it goes back by 39 to begin at glyph 200 again.
    s.stripCursor = static_cast<std::int16_t>(s.stripCursor - 39);
    redrawStrip(machine.program);

    expectStripOf(screen, 200, 1);
    EXPECT_EQ(s.stripCursor, 239);
    EXPECT_EQ(pixelRows(screen, 0, 414, 3, 3), (Picture{"###", "#..", "#.."}));
    EXPECT_EQ(pixelRows(screen, 630, 431, 3, 3), (Picture{"..#", "..#", "###"}));
}

TEST(GlyphStrip, AGlyphThatRunsOffTheScreenIsAnIllegalFunctionCall) {
    TemporaryFolder folder;
    FakeMachine machine;
    startWithFont(machine, makeFontFile(""));
    ProgramState& s = machine.program.state;
    s.stripCursor = 1;
    s.drawX = 625;  // its last column would be 640
    s.drawY = 14;
    // The exception is caught by hand so that its number can be checked; a call that returns
    // normally is reported as a failure.
    try {
        drawGlyph(machine.program);
        ADD_FAILURE() << "the glyph was put off the screen";
    } catch (const ProgramError& error) {
        EXPECT_EQ(error.number, 5);
    }
    // The rectangle is empty, so this covers the whole screen: the glyph must not appear even in
    // part.
    EXPECT_EQ(pixelsOutside(machine.program.screen, 0, 0, -1, -1), 0);
}

}  // namespace
}  // namespace kitvu::test
