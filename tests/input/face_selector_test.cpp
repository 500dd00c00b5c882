/*
 * Plays whole key sequences through the program, then checks what they leave in its state, on the
 * screen and in the bell count. A space in the main selection opens the face choice; Esc leaves
 * that choice, and one more Esc ends the run, so a sequence has to close both. The expected
 * pictures are worked out from glyph, row and face, which is how a strip or slot drawn in the
 * wrong face is noticed.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/driver.h"
#include "support/fake_host.h"
#include "support/whole_run.h"

namespace kitvu::test {
namespace {

// Pixel row r (1..16) of strip place i (0..38) as "#" and ".".
std::string stripRow(const DisplaySurface& screen, int i, int r) {
    std::string row;
    // Places are 16 pixels wide from x = 2 on, so place 0 covers 2 to 17 and place 38 covers 610
    // to 625.
    for (int x = 16 * i + 2; x < 16 * i + 18; ++x) {
        row += screen.pixel(x, 415 + r) ? '#' : '.';
    }
    return row;
}

void expectStripShows(const DisplaySurface& screen, int firstGlyph, int face) {
    // The two ends stand for the whole strip: from glyph 200, place 0 has to show 200 and place 38
    // has to show 238.
    for (int i : {0, 38}) {
        for (int r = 1; r <= 16; ++r) {
            ASSERT_EQ(stripRow(screen, i, r), patternPixels(firstGlyph + i, r, face))
                << "place " << i << " row " << r;
        }
    }
}

void expectSlotShows(const ProgramState& s, int slot, int glyph, int face) {
    for (int r = 1; r <= 16; ++r) {
        std::string row;
        for (int i = 1; i <= 16; ++i) {
            // The canvas counts from 1, column first: slot 2 takes columns 17 to 32.
            row +=
                s.canvas[static_cast<std::size_t>(16 * (slot - 1) + i)][static_cast<std::size_t>(r)]
                    ? '#'
                    : '.';
        }
        // A failed ASSERT leaves this helper only, at the first wrong row; the calling test goes
        // on.
        ASSERT_EQ(row, patternPixels(glyph, r, face)) << "slot " << slot << " row " << r;
    }
}

// The face mark's left edges and its shared middle edge, halfway down the box.
bool markedAt(const DisplaySurface& screen, int x) {
    return screen.pixel(x, 390) == 1;
}

TEST(FaceSelector, LeftAndRightRedrawTheStripInTheChosenFaceAndMoveTheMark) {
    struct Case {
        const char* name;
        std::string keys;
        std::int32_t faceOffset;
        int face;
    };
    const Case cases[] = {
        {"right", right, 141376, 1},
        {"right twice", right + right, 141376, 1},
        {"left while the first face is current", left, 0, 0},
        {"right then left", right + left, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        FakeMachine machine;
        // A pick before and one after the visit: only the later one follows the face.
        runKeys(machine, "a " + c.keys + esc + "b" + esc);
        const DisplaySurface& screen = machine.program.screen;
        const ProgramState& s = machine.program.state;
        EXPECT_EQ(s.faceOffset, c.faceOffset);
        // Changing the face must not page the strip: 239 is still one past its last glyph, 200 +
        // 38.
        EXPECT_EQ(s.stripCursor, 239);
        expectStripShows(screen, 200, c.face);
        expectSlotShows(s, 1, 200, 0);
        expectSlotShows(s, 2, 201, c.face);
        EXPECT_EQ(machine.bell.beeps, 0);
        const bool second = c.face == 1;
        // The two boxes span 210 to 248 and 248 to 286, so only the outer edges tell which face is
        // marked.
        EXPECT_EQ(markedAt(screen, 210), !second);
        EXPECT_TRUE(markedAt(screen, 248));
        EXPECT_EQ(markedAt(screen, 286), second);
    }
}

TEST(FaceSelector, OtherKeysLeaveWithTheMarkDrawnAndAreUsedUp) {
    // In the main selection "a" and "M" would fill a slot, Enter would jump to section M and Esc
    // would end the run before "b". A single slot with glyph 201 shows that the key was not passed
    // on.
    const std::string keys[] = {"a", esc, "\r", "M", up};
    for (const std::string& key : keys) {
        SCOPED_TRACE("code " + std::to_string(static_cast<unsigned char>(key.back())));
        TemporaryFolder folder;
        FakeMachine machine;
        runKeys(machine, " " + key + "b" + esc);
        const ProgramState& s = machine.program.state;
        EXPECT_EQ(s.slotCount, 1);
        EXPECT_EQ(s.selectedGlyph, 201);
        EXPECT_EQ(s.faceOffset, 0);
        EXPECT_EQ(machine.bell.beeps, 0);
        EXPECT_TRUE(markedAt(machine.program.screen, 210));
    }
}

TEST(FaceSelector, AVisitAfterTheSwitchStartsOnTheSecondFace) {
    TemporaryFolder folder;
    FakeMachine machine;
    // The second visit's mark starts at 248: a bare Esc leaves it there.
    runKeys(machine, " " + right + esc + " " + esc + esc);
    EXPECT_EQ(machine.program.state.faceOffset, 141376);
    EXPECT_FALSE(markedAt(machine.program.screen, 210));
    EXPECT_TRUE(markedAt(machine.program.screen, 286));
}

TEST(FaceSelector, SpaceKeepsTheMarkAndGoesOnToTheSymbolSelector) {
    TemporaryFolder folder;
    FakeMachine machine;
    runKeys(machine, "  " + up + esc + esc);
    // The symbol starts as code 43, "+", and one Up makes it 44.
    EXPECT_EQ(machine.program.state.slotSymbol[1], 44);
    EXPECT_TRUE(markedAt(machine.program.screen, 210));
    EXPECT_FALSE(markedAt(machine.program.screen, 300));  // the symbol box is erased
}

}  // namespace
}  // namespace kitvu::test
