/*
 * Checks the enlarged glyph preview, which shows each pixel of a glyph as one text cell and
 * records it in the program's canvas. Every test puts a glyph number, a slot and a symbol into the
 * state, calls drawPreview, and compares the canvas columns and the text cells of that slot. Slots
 * are 16 columns wide and lie side by side in text rows 5 to 20. Canvas and cells are compared
 * separately because they can differ: a bell symbol records ink without writing it to the screen.
 */
#include "screen/preview_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "screen/glyph_strip.h"
#include "support/fake_host.h"
#include "support/golden.h"

namespace kitvu::test {
namespace {

const Picture arrowGlyph = {
    "................", "#...............", "##..............", "###.............",
    "####............", "#####...........", "######.........#", "#######.......##",
    "########.....###", "#########...####", "##########..####", "###########.####",
    "................", "..##........##..", ".#..#......#..#.", "################",
};

// Nested rings that ink many pixels the arrow leaves clear, and the other way round, so drawing
// one over the other shows what happens to old cells.
const Picture frameGlyph = {
    "################", "#..............#", "#.############.#", "#.#..........#.#",
    "#.#.########.#.#", "#.#.#......#.#.#", "#.#.#.####.#.#.#", "#.#.#.#..#.#.#.#",
    "#.#.#.#..#.#.#.#", "#.#.#.####.#.#.#", "#.#.#......#.#.#", "#.#.########.#.#",
    "#.#..........#.#", "#.############.#", "#..............#", "################",
};

const Picture blankGlyph(16, std::string(16, '.'));

// Slot k's 16 x 16 Canvas cells as '#'/'.' rows.
Picture canvasOf(const ProgramState& s, int slot) {
    // The canvas is indexed by column first, then row, both from 1. Slot 3 holds columns 33..48.
    Picture rows;
    for (std::size_t r = 1; r <= 16; ++r) {
        std::string line;
        for (int c = 16 * (slot - 1) + 1; c <= 16 * slot; ++c) {
            line += s.canvas[static_cast<std::size_t>(c)][r] ? '#' : '.';
        }
        rows.push_back(line);
    }
    return rows;
}

// Slot k's text cells, rows 5..20.
Picture cellsOf(const DisplaySurface& screen, int slot) {
    Picture rows;
    for (int r = 5; r <= 20; ++r) {
        rows.push_back(cellText(screen, r, 16 * (slot - 1) + 1, 16));
    }
    return rows;
}

// Ink is replaced before the blanks, so the symbol must not be '.', which the second pass would
// turn into a space.
Picture asCells(const Picture& glyph, char symbol) {
    Picture rows = glyph;
    for (std::string& line : rows) {
        std::replace(line.begin(), line.end(), '#', symbol);
        std::replace(line.begin(), line.end(), '.', ' ');
    }
    return rows;
}

// The slot is set directly through slotCount, so a test can fill slot 5 without filling the ones
// before it. All three values must be in place before drawPreview reads them.
void preview(FakeMachine& machine, int glyph, int slot, int symbol) {
    ProgramState& s = machine.program.state;
    s.selectedGlyph = static_cast<GlyphNumber>(glyph);
    s.slotCount = static_cast<std::int16_t>(slot);
    s.slotSymbol[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(symbol);
    drawPreview(machine.program);
}

TEST(PreviewCanvas, PutsABytesHighBitLeftmostAndItsLowBitRightmost) {
    struct Case {
        int slot;
        int byteIndex;
        int value;
        int column;  // of the one inked cell, in row 1
    };
    // The first byte of a row covers columns 1..8 of the slot and the second 9..16. In slot 3, the
    // low bit of the second byte is column 32 + 16 = 48.
    const Case cases[] = {
        {1, 0, 0x80, 1},  {1, 1, 0x01, 16}, {1, 0, 0x01, 8},  {1, 1, 0x80, 9},
        {3, 0, 0x80, 33}, {3, 1, 0x01, 48}, {5, 0, 0x80, 65}, {5, 1, 0x01, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "slot " << c.slot << ", byte " << c.byteIndex << " = " << c.value);
        TemporaryFolder folder;
        std::string font = makeFontFile("");
        setGlyph(font, 300, 0, blankGlyph);
        // A glyph record has 32 bytes, two for each row, and glyph 1 is at offset 0, so glyph 300
        // starts at 299 * 32. The record was blanked first, which leaves this byte as its only
        // ink.
        font[299 * 32 + c.byteIndex] = static_cast<char>(c.value);
        FakeMachine machine;
        startWithFont(machine, font);

        preview(machine, 300, c.slot, '+');

        Picture expected = blankGlyph;
        // Turns the screen column into an index within the slot: 48 - 32 - 1 = 15.
        expected[0][static_cast<std::size_t>(c.column - 16 * (c.slot - 1) - 1)] = '#';
        EXPECT_EQ(canvasOf(machine.program.state, c.slot), expected);
        EXPECT_EQ(cellsOf(machine.program.screen, c.slot), asCells(expected, '+'));
    }
}

TEST(PreviewCanvas, ShowsTheSameGlyphSixteenColumnsFurtherInTheNextSlot) {
    TemporaryFolder folder;
    std::string font = makeFontFile("");
    setGlyph(font, 1000, 0, arrowGlyph);
    FakeMachine machine;
    startWithFont(machine, font);

    preview(machine, 1000, 2, '*');
    preview(machine, 1000, 3, '*');

    const ProgramState& s = machine.program.state;
    const DisplaySurface& screen = machine.program.screen;
    for (const int slot : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        EXPECT_EQ(canvasOf(s, slot), arrowGlyph);
        EXPECT_EQ(cellsOf(screen, slot), asCells(arrowGlyph, '*'));
    }
    // Slot 1 was never drawn: its canvas is clear, but its cells still read 0x7F instead of the
    // spaces a blank glyph would write.
    EXPECT_EQ(canvasOf(s, 1), blankGlyph);
    EXPECT_EQ(cellText(screen, 5, 1, 16), std::string(16, '\x7f'));
    // Row by row, low bit first: the last cell written is row 20, column 9 of the slot.
    EXPECT_EQ(screen.cursorRow(), 20);
    // The second byte's high bit comes last, at column 32 + 9 = 41, and the cursor stands one
    // further, at 42.
    EXPECT_EQ(screen.cursorColumn(), 32 + 9 + 1);
}

TEST(PreviewCanvas, ReadsTheSameBytesRowByRowAsTheStripReadsWhole) {
    TemporaryFolder folder;
    FakeMachine machine;
    startWithFont(machine, makeFontFile(""));
    ProgramState& s = machine.program.state;
    s.faceOffset = faceSize;

    preview(machine, 4000, 1, '+');
    // drawGlyph takes its glyph from stripCursor and not from selectedGlyph, so the number has to
    // be set for both.
    s.stripCursor = 4000;
    s.drawX = 2;
    s.drawY = 416;
    drawGlyph(machine.program);

    EXPECT_EQ(canvasOf(s, 1), patternGlyph(4000, 1));
    EXPECT_EQ(pixelRows(machine.program.screen, 2, 416, 16, 16), canvasOf(s, 1));
}

// Clear pixels must be written as spaces; if they were skipped, the rings of glyph 700 would
// remain.
TEST(PreviewCanvas, ABlankGlyphClearsEveryCellTheSlotHeld) {
    TemporaryFolder folder;
    std::string font = makeFontFile("");
    setGlyph(font, 700, 0, frameGlyph);
    setGlyph(font, 701, 0, blankGlyph);
    FakeMachine machine;
    startWithFont(machine, font);

    preview(machine, 700, 4, '#');
    preview(machine, 701, 4, '#');

    EXPECT_EQ(canvasOf(machine.program.state, 4), blankGlyph);
    EXPECT_EQ(cellsOf(machine.program.screen, 4), asCells(blankGlyph, '#'));
}

TEST(PreviewCanvas, ABellSymbolRingsForEachInkedPixelAndLeavesThoseCellsAsTheyWere) {
    TemporaryFolder folder;
    std::string font = makeFontFile("");
    setGlyph(font, 700, 0, arrowGlyph);
    setGlyph(font, 701, 0, frameGlyph);
    FakeMachine machine;
    startWithFont(machine, font);
    preview(machine, 700, 5, '+');

    // Character 7 is the ASCII bell, which makes a sound and prints nothing.
    preview(machine, 701, 5, 7);

    // Inked cells keep the arrow's picture, clear ones are blanked; the Canvas has the frame.
    Picture expected = asCells(arrowGlyph, '+');
    // Row 1 shows the rule: the frame inks all of it, so its cells keep the arrow's blanks, while
    // the canvas gets sixteen inked pixels. The whole frame has 144 inked pixels, and so as many
    // beeps.
    int inked = 0;
    for (std::size_t r = 0; r < 16; ++r) {
        for (std::size_t c = 0; c < 16; ++c) {
            if (frameGlyph[r][c] == '#') {
                ++inked;
            } else {
                expected[r][c] = ' ';
            }
        }
    }
    EXPECT_EQ(cellsOf(machine.program.screen, 5), expected);
    EXPECT_EQ(canvasOf(machine.program.state, 5), frameGlyph);
    EXPECT_EQ(machine.bell.beeps, inked);
}

}  // namespace
}  // namespace kitvu::test
