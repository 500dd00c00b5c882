/*
 * Drives the main selection by typed keys and compares the strip position, the picked slots, the
 * screen and the bell with what each key should cause. The strip shows 39 glyphs, and stripCursor
 * holds the number just past the last of them, so a strip from 200 leaves 239. Letters pick from
 * the strip into the next of five slots, control letters and arrows move it, and F1 takes the last
 * pick back. Each sequence finishes with Esc, because the checks read the state after the run has
 * ended.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/driver.h"
#include "support/fake_host.h"
#include "support/whole_run.h"

namespace kitvu::test {
namespace {

void expectSlotShows(const ProgramState& s, int slot, int glyph, int face) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    for (int r = 1; r <= 16; ++r) {
        // EXPECT rather than ASSERT, so a wrong slot reports all its differing rows at once.
        EXPECT_EQ(canvasRow(s, slot, r), patternPixels(glyph, r, face)) << "row " << r;
    }
}

TEST(MainSelection, PagingClampsAtBothEndsAndRingsOnlyPastTheLastPage) {
    struct Case {
        const char* name;
        std::string keys;
        int firstGlyph;
        int beeps;
    };
    // 2,662 + 42 * 39 = 4,300, two pages short of the end.
    const std::string to4300 = std::string(1, '\x10') + times(42, right);  // Ctrl+P: 2,662
    // The first strip starts at 200 and a page is 39 glyphs. Five lefts reach 5, and the sixth
    // would give -34, so it stops at 1 in silence. At the other end 4,339 + 39 = 4,378 is cut to
    // 4,376 with a bell, whereas 4,337 + 39 lands on 4,376 exactly and stays silent.
    const Case cases[] = {
        {"left from the first strip", left, 161, 0},
        {"left six times reaches glyph 1", times(6, left), 1, 0},
        {"left at glyph 1 stays there", times(8, left), 1, 0},
        // Ctrl+G: 1,443 = 37 pages of 39; the 37th left would start the strip at glyph 0.
        {"left onto glyph 0 starts at 1", std::string(1, '\x07') + times(37, left), 1, 0},
        {"right goes on by one page", right, 239, 0},
        {"right from 4300 still shows 4339", to4300 + right, 4339, 0},
        {"right from 4339 rings and shows 4376", to4300 + times(2, right), 4376, 1},
        {"every further right rings again", to4300 + times(4, right), 4376, 3},
        {"right from 4337 shows 4376 without a bell", to4300 + times(2, right) + left + right, 4376,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        FakeMachine machine;
        // The closing "a" picks the strip's first glyph, so the pick confirms the position
        // independently of stripCursor.
        runKeys(machine, c.keys + "a" + esc);
        EXPECT_EQ(machine.program.state.stripCursor, c.firstGlyph + 39);
        EXPECT_EQ(machine.program.state.selectedGlyph, c.firstGlyph);
        EXPECT_EQ(machine.bell.beeps, c.beeps);
    }
}

TEST(MainSelection, ControlLettersShowTheLetterAndJumpToTheSection) {
    struct Case {
        char code;
        char letter;
        int firstGlyph;
    };
    const Case cases[] = {
        {1, 'A', 659},   {3, 'C', 878},   {8, 'H', 1598},  // Backspace
        {9, 'I', 1779},                                    // Tab
        {10, 'J', 1779}, {13, 'M', 2422},                  // Enter
        {21, 'U', 3442}, {22, 'V', 3442}, {23, 'W', 3442}, {26, 'Z', 4091},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        TemporaryFolder folder;
        FakeMachine machine;
        runKeys(machine, std::string(1, c.code) + "A" + esc);
        EXPECT_EQ(machine.program.screen.cellCode(25, 24), c.letter);
        EXPECT_EQ(machine.program.state.stripCursor, c.firstGlyph + 39);
        // "A" stands above place 26, after the 26 small letters, which gives 659 + 26 = 685 for
        // Ctrl+A.
        EXPECT_EQ(machine.program.state.selectedGlyph, c.firstGlyph + 26);
        EXPECT_EQ(machine.bell.beeps, 0);
    }
}

TEST(MainSelection, LettersPickTheGlyphAboveThemIntoTheNextSlot) {
    struct Case {
        char key;
        int glyph;
    };
    // Small letters cover places 0 to 25 and capitals A to M places 26 to 38; these four keys are
    // the ends of both ranges.
    const Case cases[] = {{'a', 200}, {'z', 225}, {'A', 226}, {'M', 238}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key));
        TemporaryFolder folder;
        FakeMachine machine;
        runKeys(machine, std::string(1, c.key) + esc);
        EXPECT_EQ(machine.program.state.selectedGlyph, c.glyph);
        EXPECT_EQ(machine.program.state.slotCount, 1);
        expectSlotShows(machine.program.state, 1, c.glyph, 0);
    }
}

TEST(MainSelection, RefusedKeysRingAndChangeNothing) {
    // "N" is the first capital past the strip's 39 places, and code 28 the first past Esc.
    const std::string refused[] = {
        "N",    "Z",    "0",    "9",    "!",         "~",         "\x7f",
        "\x1c", "\x1f", "\x80", "\xff", scanKey(72), scanKey(60), std::string(1, '\0')};
    for (const std::string& key : refused) {
        // The size tells a lone byte 0 from a two-byte key, whose last byte is its scan code.
        SCOPED_TRACE("code " + std::to_string(static_cast<unsigned char>(key.back())) + " of " +
                     std::to_string(key.size()));
        TemporaryFolder folder;
        FakeMachine machine;
        writeFile("kitvu.fnt", patternFont());
        machine.keyboard.type(key);  // one byte 0 too, as redirected input gives it
        machine.keyboard.type(esc);
        ASSERT_EQ(runProgram(machine.program), 0);
        // One bell for each key, also when the key is two bytes long.
        EXPECT_EQ(machine.bell.beeps, 1);
        EXPECT_EQ(machine.program.state.slotCount, 0);
        EXPECT_EQ(machine.program.state.stripCursor, 239);
    }
}

TEST(MainSelection, SixthPickReplacesTheFifthSlot) {
    TemporaryFolder folder;
    FakeMachine machine;
    runKeys(machine, "abcdez" + esc);
    const ProgramState& s = machine.program.state;
    EXPECT_EQ(s.slotCount, 5);
    for (int slot = 1; slot <= 4; ++slot) {
        expectSlotShows(s, slot, 199 + slot, 0);
    }
    // "e" had put 204 here before "z" overwrote it with 225; the count stays at 5.
    expectSlotShows(s, 5, 225, 0);
}

TEST(MainSelection, F1RemovesTheLastPickAndErasesAllButItsLeftmostPixelColumn) {
    TemporaryFolder folder;
    FakeMachine machine;
    // With "#" as the symbol: its code page 437 glyph inks the cell's leftmost pixel column,
    // and pixel 1 of glyph 204 is inked in every row of the pattern font.
    runKeys(machine, "  " + times(8, down) + esc + "abcde" + f1 + esc);
    const ProgramState& s = machine.program.state;
    const DisplaySurface& screen = machine.program.screen;
    EXPECT_EQ(s.slotCount, 4);
    // Counts lit pixels in a rectangle, both edges included.
    auto inkedIn = [&](int x1, int x2, int y1, int y2) {
        int inked = 0;
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) {
                inked += screen.pixel(x, y);
            }
        }
        return inked;
    };
    // Slot 5's picture spans x 512 to 639 and y 64 to 319; the area checked reaches a little above
    // and below it.
    EXPECT_EQ(inkedIn(513, 639, 60, 330), 0);
    EXPECT_GT(inkedIn(512, 512, 64, 319), 0);
    EXPECT_GT(inkedIn(384, 511, 64, 319), 0);  // slot 4's picture
    // The Canvas keeps the removed slot's cells.
    expectSlotShows(s, 5, 204, 0);
    EXPECT_EQ(machine.bell.beeps, 0);
}

TEST(MainSelection, F1WithNoSlotFilledDoesNothing) {
    TemporaryFolder folder;
    FakeMachine machine;
    runKeys(machine, f1 + "a" + esc);
    // Had F1 taken the count below zero, the pick after it would not bring it to 1.
    EXPECT_EQ(machine.program.state.slotCount, 1);
    EXPECT_EQ(machine.bell.beeps, 0);
}

TEST(MainSelection, F1GivesTheEmptiedSlotsTheRemovedCharactersSymbol) {
    TemporaryFolder folder;
    FakeMachine machine;
    // Slot 1 "+", slot 2 "*", the empty slots 3..5 "#"; F1 empties slot 2 again.
    runKeys(machine, "a  " + down + esc + "b  " + times(7, down) + esc + f1 + "c" + esc);
    // When F1 empties slot 2, its "*" (42) replaces the "#" (35) waiting in slots 3 to 5, and "c"
    // then fills slot 2 with that "*".
    const ProgramState& s = machine.program.state;
    EXPECT_EQ(s.slotSymbol, (std::array<std::int16_t, 6>{43, 43, 42, 42, 42, 42}));
    EXPECT_EQ(s.slotCount, 2);
    expectSlotShows(s, 2, 202, 0);
    // The picture of slot 2 shows the carried-over symbol where glyph 202 is inked.
    for (int r = 1; r <= 16; ++r) {
        for (int i = 1; i <= 16; ++i) {
            // One canvas cell is one text cell: slot 2 lies in columns 17 to 32 and rows 5 to 20.
            const int code = machine.program.screen.cellCode(r + 4, 16 + i);
            ASSERT_EQ(code, canvasRow(s, 2, r)[static_cast<std::size_t>(i - 1)] == '#' ? '*' : ' ')
                << "row " << r << " column " << i;
        }
    }
}

}  // namespace
}  // namespace kitvu::test
