/*
 * Drives the display surface through its public calls and reads the result back as pixels, cell
 * codes, cursor position, revision number and the lists of recorded images and strokes. The tests
 * work on a surface whose screen mode has just been set, so drawing starts from a blank 640 x 480
 * screen with the cursor at row 1, column 1. Text rows and columns count from 1, in cells of 8 x
 * 16 pixels, while graphics count pixels from 0. Rows 1 to 29 form a window that scrolls, and row
 * 30 stays outside it, which decides many of the expected values. Small helpers turn pixels into
 * strings or compare a whole screen with a predicate, so stray pixels far from the drawing also
 * fail a test.
 */
#include "display/display_surface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kitvu::test {
namespace {

using Surface = DisplaySurface;

constexpr std::uint8_t fullBlock = 219;  // every pixel of the cell inked

// The pixels of a rectangle as rows of '#' (colour 1) and '.' (colour 0), one row per line.
std::string region(const Surface& s, int x, int y, int w, int h) {
    // The rectangle is read pixel by pixel without clipping, so callers keep it on the screen.
    // Each row ends in a newline, the same form rowsOf builds, so the two strings compare directly
    // and a failure prints as a picture.
    std::string out;
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            out += s.pixel(column, row) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

std::string rowsOf(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

// Compares every pixel of the screen with `expected`; reports the first mismatch and how
// many there were, so a failing case says where it went wrong.
void expectScreen(const Surface& s, const std::function<bool(int, int)>& expected) {
    // Mismatches are counted rather than asserted one by one: a wrong fill could otherwise report
    // up to 307,200 failures.
    int mismatches = 0;
    std::string first;
    for (int y = 0; y < Surface::height; ++y) {
        for (int x = 0; x < Surface::width; ++x) {
            // The predicate is asked only about pixels on the screen, so a test may describe a
            // shape that reaches past the edges and gets the clipping for free.
            if ((s.pixel(x, y) != 0) != expected(x, y)) {
                if (mismatches++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "first wrong pixel at " << first;
}

// The cell at (row, column) shows `code`'s glyph exactly.
void expectCellShows(const Surface& s, int row, int column, std::uint8_t code) {
    const auto& glyph = Surface::glyphRows(code);
    for (int line = 0; line < Surface::cellHeight; ++line) {
        // The leftmost pixel is shifted in first and ends as the top bit, which is the bit order
        // of the glyph rows. Cell (4, 10) is read from x 72 to 79 and y 48 to 63.
        std::uint8_t bits = 0;
        for (int bit = 0; bit < Surface::cellWidth; ++bit) {
            const int x = (column - 1) * Surface::cellWidth + bit;
            const int y = (row - 1) * Surface::cellHeight + line;
            bits = static_cast<std::uint8_t>(bits << 1 | s.pixel(x, y));
        }
        // ASSERT leaves only this helper, at the first wrong line; the calling test goes on with
        // its next check.
        ASSERT_EQ(bits, glyph[line]) << "cell " << row << "," << column << " line " << line;
    }
    EXPECT_EQ(s.cellCode(row, column), code);
}

// The cell's pixels are all `colour`.
bool cellIs(const Surface& s, int row, int column, int colour) {
    // The 1-based cell becomes half-open pixel ranges: row 3, column 5 gives y 32 to 47 and x 32
    // to 39.
    for (int y = (row - 1) * 16; y < row * 16; ++y) {
        for (int x = (column - 1) * 8; x < column * 8; ++x) {
            if (s.pixel(x, y) != colour) {
                return false;
            }
        }
    }
    return true;
}

Surface freshSurface() {
    Surface s;
    s.setScreenMode();
    return s;
}

TEST(GlyphTable, HoldsTheCodePage437Pictures) {
    for (const auto row : Surface::glyphRows(' ')) {
        EXPECT_EQ(row, 0);
    }
    for (const auto row : Surface::glyphRows(fullBlock)) {
        EXPECT_EQ(row, 0xFF);
    }
    // The exact shape of the letter is not fixed here. More than five of its 16 rows must hold
    // ink, which rules out a blank or nearly blank glyph.
    int inked = 0;
    for (const auto row : Surface::glyphRows('A')) {
        inked += row != 0;
    }
    EXPECT_GT(inked, 5);
}

// ---- modes and the cursor ----

TEST(ScreenMode, SettingTheModeBlanksEverythingAndHomesTheCursor) {
    // Both calls have to leave the same state, so one body checks them in turn.
    for (const bool viaClear : {false, true}) {
        SCOPED_TRACE(viaClear ? "clearScreen" : "setScreenMode");
        Surface s = freshSurface();
        // The last two arguments are distances to the opposite corner, not a width and height.
        // From 0, the values 639 and 479 ink the last column and row too.
        s.fillBox(0, 0, 639, 479);
        ASSERT_TRUE(s.moveTextCursor(7, 9));
        s.writeText("Q");
        viaClear ? s.clearScreen() : s.setScreenMode();
        expectScreen(s, [](int, int) { return false; });
        EXPECT_EQ(s.cursorRow(), 1);
        EXPECT_EQ(s.cursorColumn(), 1);
        // Blank pixels alone are not enough: the code recorded for the Q has to be forgotten as
        // well.
        EXPECT_EQ(s.cellCode(7, 9), Surface::noCode);
    }
}

TEST(ScreenMode, RestoringKeepsThePictureAndTheCursor) {
    Surface s = freshSurface();
    s.fillBox(10, 10, 5, 5);
    s.writeText("hi");
    const auto before = s.pixels();
    const auto revision = s.revision();
    s.restoreScreenMode();
    EXPECT_EQ(s.pixels(), before);
    // An unchanged revision shows that restoring does not count as a new picture. The cursor is at
    // column 3 because "hi" took columns 1 and 2.
    EXPECT_EQ(s.revision(), revision);
    EXPECT_EQ(s.cursorColumn(), 3);
}

TEST(TextCursor, MovesOnlyInsideTheGrid) {
    struct Case {
        std::int16_t row, column;
        bool accepted;
    };
    // Each limit is tried on both sides, 80 against 81 and 30 against 31, and -32768 is the lowest
    // value the parameter type holds.
    const Case cases[] = {{1, 1, true},    {30, 80, true},  {0, 1, false},
                          {31, 1, false},  {1, 0, false},   {1, 81, false},
                          {-1, -1, false}, {30, 81, false}, {-32768, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        Surface s = freshSurface();
        // Starting from 12, 34 instead of the home position makes a refused move visible: the
        // cursor must keep exactly this place, not fall back to 1, 1 or take over just one of the
        // two values.
        ASSERT_TRUE(s.moveTextCursor(12, 34));
        EXPECT_EQ(s.moveTextCursor(c.row, c.column), c.accepted);
        EXPECT_EQ(s.cursorRow(), c.accepted ? c.row : 12);
        EXPECT_EQ(s.cursorColumn(), c.accepted ? c.column : 34);
    }
}

// ---- text ----

TEST(WriteText, PaintsWholeCellsAndAdvances) {
    Surface s = freshSurface();
    ASSERT_TRUE(s.moveTextCursor(4, 10));
    s.writeText("Az");
    expectCellShows(s, 4, 10, 'A');
    expectCellShows(s, 4, 11, 'z');
    EXPECT_EQ(s.cursorRow(), 4);
    EXPECT_EQ(s.cursorColumn(), 12);
    // The cell under the advanced cursor has not been written, so it still has no code.
    EXPECT_EQ(s.cellCode(4, 12), Surface::noCode);
}

TEST(WriteText, ABlankOverGraphicsClearsTheWholeCellAndNothingElse) {
    Surface s = freshSurface();
    s.fillBox(0, 0, 639, 479);
    ASSERT_TRUE(s.moveTextCursor(3, 5));
    s.writeText(" ");
    EXPECT_TRUE(cellIs(s, 3, 5, 0));
    // Cell (3, 5) covers x 32 to 39 and y 32 to 47. A blank is painted as a full cell of colour 0,
    // and the pixels around it keep their ink.
    expectScreen(s, [](int x, int y) { return !(x >= 32 && x < 40 && y >= 32 && y < 48); });
}

TEST(WriteText, AfterColumn80TheNextCharacterLandsOnTheNextRow) {
    Surface s = freshSurface();
    ASSERT_TRUE(s.moveTextCursor(25, 80));
    s.writeText("a");
    EXPECT_EQ(s.cursorRow(), 25);
    // Column 81 is a pending state: the row is full but the move to the next row waits for another
    // character. moveTextCursor refuses this column, so only writing leads here.
    EXPECT_EQ(s.cursorColumn(), 81);
    s.writeText("b");
    expectCellShows(s, 25, 80, 'a');
    // The wait ends with the "b", which first goes to row 26, column 1 and then advances the
    // cursor to column 2.
    expectCellShows(s, 26, 1, 'b');
    EXPECT_EQ(s.cursorColumn(), 2);
}

TEST(WriteText, AStringTooLongForTheRestOfTheRowStartsOnTheNext) {
    struct Case {
        const char* name;
        std::int16_t column;
        std::size_t length;
        int firstRow, firstColumn;
    };
    // From column 70 there are 11 cells left, 70 to 80, so 11 characters stay and 12 move to the
    // next row as a whole. From column 1 a move would gain nothing, so the text starts there and
    // wraps.
    const Case cases[] = {
        {"fits exactly", 70, 11, 5, 70},
        {"one too many", 70, 12, 6, 1},
        {"from column 1 it wraps instead", 1, 100, 5, 1},
        {"a single character in column 80", 80, 1, 5, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = freshSurface();
        ASSERT_TRUE(s.moveTextCursor(5, c.column));
        s.writeText(std::string(c.length, 'x'));
        EXPECT_EQ(s.cellCode(c.firstRow, c.firstColumn), 'x');
        const bool movedOn = c.firstRow != 5;
        // When the text moved on, its old starting cell must be untouched; a part left behind on
        // row 5 would show here.
        EXPECT_EQ(s.cellCode(5, c.column), movedOn ? Surface::noCode : 'x');
    }
    // The 100 characters from column 1 fill row 5 and 20 cells of row 6.
    Surface s = freshSurface();
    ASSERT_TRUE(s.moveTextCursor(5, 1));
    s.writeText(std::string(100, 'x'));
    EXPECT_EQ(s.cellCode(5, 80), 'x');
    EXPECT_EQ(s.cellCode(6, 20), 'x');
    EXPECT_EQ(s.cellCode(6, 21), Surface::noCode);
    EXPECT_EQ(s.cursorRow(), 6);
    EXPECT_EQ(s.cursorColumn(), 21);
}

TEST(WriteText, EmptyTextAtThePendingColumnStaysAndALineEndMovesOnce) {
    Surface s = freshSurface();
    ASSERT_TRUE(s.moveTextCursor(5, 80));
    // One character in column 80 puts the cursor in the pending column 81.
    s.writeText("x");
    s.writeText("");
    EXPECT_EQ(s.cursorRow(), 5);
    EXPECT_EQ(s.cursorColumn(), 81);
    // The line end uses up the pending move. If the wrap and the line end both counted, the cursor
    // would arrive on row 7.
    s.writeTextLine("");
    EXPECT_EQ(s.cursorRow(), 6) << "the pending column moves to the next row just once";
    EXPECT_EQ(s.cursorColumn(), 1);
}

// The text is a std::string because one case holds a NUL character, which would end a C string.
// The bell count comes last with a default of 0, so only the bell case gives it.
struct ControlCase {
    const char* name;
    std::int16_t row, column;
    std::string text;
    int endRow, endColumn;
    int bells = 0;
};

// Written from column 1, the 80 characters fill the row and leave the cursor pending at column 81,
// where the control code then acts. Starting at column 1 also keeps the rule for overlong strings
// from moving the text to the next row.
std::string fullRowThen(const char* code) {
    return std::string(80, 'x') + code;
}

TEST(WriteText, ControlCodesMoveTheCursorAsTheyShould) {
    // Tab stops lie eight columns apart, at 1, 9, 17 and so on. A tab writes blanks up to the next
    // stop: from column 8 one blank, from column 9 eight. From the pending column it wraps to row
    // 6 first and then runs to column 9. The arrow codes 28 to 31 do not cross between row 29 and
    // row 30 in either direction, whereas a line end on row 30 does go to row 29.
    const ControlCase cases[] = {
        {"bell rings and stays", 5, 7, "\a", 5, 7, 1},
        {"tab from column 1", 5, 1, "\t", 5, 9},
        {"tab from column 8 writes one blank", 5, 8, "\t", 5, 9},
        {"tab at a stop writes a whole stop", 5, 9, "\t", 5, 17},
        {"tab from column 80 writes one blank", 5, 80, "\t", 5, 81},
        {"tab at pending wraps first", 5, 1, fullRowThen("\t"), 6, 9},
        {"LF", 5, 7, "\n", 6, 1},
        {"CR", 5, 7, "\r", 6, 1},
        {"line end on row 29 stays there", 29, 7, "\r", 29, 1},
        {"line end on row 30 goes to 29", 30, 7, "\n", 29, 1},
        {"home", 12, 40, "\v", 1, 1},
        {"form feed homes", 12, 40, "\f", 1, 1},
        {"28 right", 5, 7, "\x1c", 5, 8},
        {"28 from column 80", 5, 80, "\x1c", 6, 1},
        {"28 from pending", 5, 1, fullRowThen("\x1c"), 6, 1},
        {"28 at the end of row 29 stays", 29, 80, "\x1c", 29, 80},
        {"28 at pending on row 29 stays", 29, 1, fullRowThen("\x1c"), 29, 81},
        {"28 at the end of row 30 stays", 30, 80, "\x1c", 30, 80},
        {"28 inside row 30 moves", 30, 5, "\x1c", 30, 6},
        {"29 left", 5, 7, "\x1d", 5, 6},
        {"29 from column 1 goes up", 5, 1, "\x1d", 4, 80},
        {"29 from pending", 5, 1, fullRowThen("\x1d"), 5, 80},
        {"29 at row 1 column 1 stays", 1, 1, "\x1d", 1, 1},
        {"29 at row 30 column 1 stays", 30, 1, "\x1d", 30, 1},
        {"30 up", 5, 7, "\x1e", 4, 7},
        {"30 on row 1 stays", 1, 7, "\x1e", 1, 7},
        {"30 on row 30 stays", 30, 7, "\x1e", 30, 7},
        {"31 down", 5, 7, "\x1f", 6, 7},
        {"31 on row 29 stays", 29, 7, "\x1f", 29, 7},
        {"31 on row 30 stays", 30, 7, "\x1f", 30, 7},
        {"8 is drawn", 5, 7, "\b", 5, 8},
        {"27 is drawn", 5, 7, "\x1b", 5, 8},
        {"0 is drawn", 5, 7, std::string(1, '\0'), 5, 8},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = freshSurface();
        int bells = 0;
        // The counter is new for each case, so a ring is charged to the text that caused it.
        s.setBell([&bells] { ++bells; });
        ASSERT_TRUE(s.moveTextCursor(c.row, c.column));
        s.writeText(c.text);
        EXPECT_EQ(s.cursorRow(), c.endRow);
        EXPECT_EQ(s.cursorColumn(), c.endColumn);
        EXPECT_EQ(bells, c.bells);
    }
}

TEST(WriteText, OnlyTheDrawnCodesChangePixels) {
    // Every byte value is tried, each on its own surface. Row 5 lies well inside the window, so
    // the line end codes 10 and 13 only move the cursor and do not scroll.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        Surface s = freshSurface();
        s.setBell([] {});
        ASSERT_TRUE(s.moveTextCursor(5, 7));
        const auto revision = s.revision();
        s.writeText(std::string(1, static_cast<char>(code)));
        // These codes ring the bell or move the cursor and paint nothing, so neither the revision
        // nor the cell may change.
        const bool moves =
            code == 7 || code == 10 || code == 11 || code == 13 || (code >= 28 && code <= 31);
        if (moves) {
            EXPECT_EQ(s.revision(), revision);
            EXPECT_EQ(s.cellCode(5, 7), Surface::noCode);
        } else if (code == 9) {
            // From column 7 the next stop is column 9, so the tab blanks cells 7 and 8; the second
            // one is checked because a single blank would not reach it.
            EXPECT_EQ(s.cellCode(5, 8), ' ');
        } else if (code != 12) {
            expectCellShows(s, 5, 7, static_cast<std::uint8_t>(code));
        }
    }
}

TEST(WriteText, TabsWriteBlanksOverWhatWasThere) {
    Surface s = freshSurface();
    s.fillBox(0, 0, 639, 15);
    ASSERT_TRUE(s.moveTextCursor(1, 3));
    s.writeText("\t");
    // The tab from column 3 blanks columns 3 to 8 and stops at 9. The loop also looks at two cells
    // on either side, which must keep their ink and have no code.
    for (int column = 1; column <= 10; ++column) {
        SCOPED_TRACE(column);
        const bool blanked = column >= 3 && column <= 8;
        EXPECT_TRUE(cellIs(s, 1, column, blanked ? 0 : 1));
        EXPECT_EQ(s.cellCode(1, column), blanked ? ' ' : Surface::noCode);
    }
}

TEST(WriteText, FormFeedClearsTheTextWindowButNotRow30) {
    Surface s = freshSurface();
    s.fillBox(0, 0, 639, 479);
    ASSERT_TRUE(s.moveTextCursor(30, 3));
    s.writeText("r");
    s.writeText("\f");
    expectScreen(s, [](int x, int y) {
        // The "r" was written into cell (30, 3), which covers x 16 to 23 and y 464 to 479. There
        // the glyph's own bits are expected, and 23 - x picks the top bit for x = 16.
        if (x >= 16 && x < 24 && y >= 464) {
            return ((Surface::glyphRows('r')[y - 464] >> (23 - x)) & 1) != 0;
        }
        return y >= 464;
    });
    EXPECT_EQ(s.cellCode(30, 3), 'r');
    EXPECT_EQ(s.cursorRow(), 1);
    EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(LineEnd, OnRow29ScrollsTheWindowWithItsGraphicsAndLeavesRow30) {
    Surface s = freshSurface();
    s.fillBox(100, 20, 3, 2);    // graphics in row 2
    s.drawLine(0, 448, 5, 448);  // graphics in row 29
    s.fillBox(0, 470, 639, 3);   // graphics in row 30
    ASSERT_TRUE(s.moveTextCursor(2, 40));
    s.writeText("B");
    ASSERT_TRUE(s.moveTextCursor(30, 80));
    s.writeText("Z");
    ASSERT_TRUE(s.moveTextCursor(29, 1));
    // A line end on row 29 is what scrolls. The cursor had to be moved back from row 30 first,
    // since the "Z" left it there.
    s.writeTextLine("");

    const auto inCell = [](int x, int y, int row, int column) {
        // This turns a pixel back into its 1-based cell: x = 312 gives 312 / 8 + 1 = 40.
        return x / 8 + 1 == column && y / 16 + 1 == row;
    };
    expectScreen(s, [&](int x, int y) {
        if (inCell(x, y, 1, 40) || inCell(x, y, 30, 80)) {
            // Returning the pixel's own value makes the comparison pass inside these two cells, so
            // the predicate need not repeat the glyph patterns.
            return s.pixel(x, y) != 0;  // the glyphs, checked below
        }
        const bool fromRow2 = x >= 100 && x <= 103 && y >= 4 && y <= 6;
        const bool fromRow29 = y == 432 && x <= 5;
        const bool row30 = y >= 470 && y <= 473;
        return fromRow2 || fromRow29 || row30;
    });
    expectCellShows(s, 1, 40, 'B');
    expectCellShows(s, 30, 80, 'Z');
    // The codes scroll together with the pixels: the empty row 3 has moved into row 2.
    EXPECT_EQ(s.cellCode(2, 40), Surface::noCode);
    EXPECT_EQ(s.cursorRow(), 29);
    EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(LineEnd, TextWrittenPastTheBottomScrollsLineByLine) {
    Surface s = freshSurface();
    // "one" goes to row 28 and its line end only moves to row 29. The line end after "two" scrolls
    // once, lifting "one" to 27 and "two" to 28, and leaves row 29 for "three".
    ASSERT_TRUE(s.moveTextCursor(28, 1));
    s.writeTextLine("one");
    s.writeTextLine("two");
    s.writeText("three");
    EXPECT_EQ(s.cellCode(27, 1), 'o');
    EXPECT_EQ(s.cellCode(28, 1), 't');
    // The second letter tells "two" from "three", which both begin with t.
    EXPECT_EQ(s.cellCode(28, 2), 'w');
    expectCellShows(s, 29, 1, 't');
    expectCellShows(s, 29, 2, 'h');
    EXPECT_EQ(s.cellCode(30, 1), Surface::noCode);
}

TEST(LineEnd, WritingAtTheEndOfRow30ScrollsTheWindowAndContinuesOnRow29) {
    Surface s = freshSurface();
    // The "w" on row 29 is a marker; finding it on row 28 later proves that the window scrolled
    // exactly once.
    ASSERT_TRUE(s.moveTextCursor(29, 4));
    s.writeText("w");
    ASSERT_TRUE(s.moveTextCursor(30, 80));
    s.writeText("ab");  // too long for the one column left
    expectCellShows(s, 29, 1, 'a');
    expectCellShows(s, 29, 2, 'b');
    EXPECT_EQ(s.cellCode(28, 4), 'w');
    // Nothing of the string may be left in the last cell of row 30, because the text moves as a
    // whole before its first character is painted.
    EXPECT_TRUE(cellIs(s, 30, 80, 0));
}

// ---- graphics ----

TEST(Boxes, CoverBothEdgesInEitherCornerOrderAndClip) {
    enum Kind { outline, filled };
    struct Case {
        const char* name;
        Kind kind;
        int x, y, dx, dy;
        int left, top, right, bottom;  // the rectangle before clipping
    };
    // Sizes are distances, so 28 with 175 ends at column 203, and size 0 is still one pixel. The
    // cases with INT_MIN and INT_MAX have sums that fit, such as INT_MIN + INT_MAX = -1, and test
    // that neither the corners nor the loops depend on small values. The outline from -1 to 640
    // and 480 passes just outside every edge, so nothing of it shows.
    const Case cases[] = {
        {"face box", outline, 28, 380, 175, 21, 28, 380, 203, 401},
        {"face box of the second face", outline, 248, 380, 38, 21, 248, 380, 286, 401},
        {"size 0 fill is one pixel", filled, 7, 9, 0, 0, 7, 9, 7, 9},
        {"size 0 box is one pixel", outline, 7, 9, 0, 0, 7, 9, 7, 9},
        {"wide fill", filled, 1, 415, 630, 17, 1, 415, 631, 432},
        {"fill clipped at the right", filled, 600, 60, 100, 10, 600, 60, 700, 70},
        {"negative sizes", filled, 50, 50, -10, -5, 40, 45, 50, 50},
        {"negative size box", outline, 50, 50, -10, -5, 40, 45, 50, 50},
        {"box clipped at the top left", outline, -5, -5, 10, 10, -5, -5, 5, 5},
        {"box whose outline is just off every edge", outline, -1, -1, 641, 481, -1, -1, 640, 480},
        {"box wholly outside", outline, 700, 10, 5, 5, 700, 10, 705, 15},
        {"fill wholly outside", filled, -20, -20, 5, 5, -20, -20, -15, -15},
        {"fill ending just left of the screen", filled, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN,
         INT_MIN, -1, -1},
        {"fill of huge size covers the screen", filled, INT_MAX, INT_MAX, INT_MIN, INT_MIN, -1, -1,
         INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = freshSurface();
        c.kind == outline ? s.drawBox(c.x, c.y, c.dx, c.dy) : s.fillBox(c.x, c.y, c.dx, c.dy);
        expectScreen(s, [&](int x, int y) {
            const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
            // For an outline the pixel must also lie on one of the four unclipped sides. A side
            // beyond the screen is therefore not redrawn along the screen's edge.
            const bool edge = x == c.left || x == c.right || y == c.top || y == c.bottom;
            return inside && (c.kind == filled || edge);
        });
    }
}

TEST(Boxes, BoxesThirtyEightApartShareAColumn) {
    Surface s = freshSurface();
    s.drawBox(210, 380, 38, 21);
    // The first box ends at column 210 + 38 = 248, where the second begins, so drawing the second
    // in colour 0 also takes away the right side of the first.
    s.drawBox(248, 380, 38, 21, 0);
    EXPECT_EQ(region(s, 208, 379, 5, 3), rowsOf({".....", "..###", "..#.."}));
    // Columns 246 and 247 still show the top edge of the first box; from column 248 on everything
    // is erased.
    EXPECT_EQ(region(s, 246, 379, 5, 3), rowsOf({".....", "##...", "....."}));
}

TEST(Boxes, ColourZeroErasesAndTheDefaultIsOne) {
    Surface s = freshSurface();
    // The fill covers 6 x 5 pixels, the second leaves a hole at columns 1 to 4 and rows 1 to 3,
    // and the box with height 0 shrinks to two pixels in the middle of the hole.
    s.fillBox(0, 0, 5, 4);
    s.fillBox(1, 1, 3, 2, 0);
    s.drawBox(2, 2, 1, 0);
    EXPECT_EQ(region(s, 0, 0, 7, 5),
              rowsOf({"######.", "#....#.", "#.##.#.", "#....#.", "######."}));
}

TEST(Lines, RunFromPointToPointWithBothEndsAndClip) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        std::string picture;  // pixels 0..7 across, 0..4 down
    };
    // Where the exact line passes midway between two pixels, the larger coordinate wins: the
    // shallow line is at height 0.5 for x = 1 and inks row 1. Drawn from the other end it gives
    // the same picture. The line from INT_MIN to INT_MAX has a length that does not fit in an int,
    // so its distance needs a wider type.
    const Case cases[] = {
        {"shallow", 0, 0, 4, 2,
         rowsOf({"#.......", ".##.....", "...##...", "........", "........"})},
        {"shallow backwards", 4, 2, 0, 0,
         rowsOf({"#.......", ".##.....", "...##...", "........", "........"})},
        {"steep", 1, 0, 2, 4, rowsOf({".#......", ".#......", "..#.....", "..#.....", "..#....."})},
        {"rising", 0, 4, 4, 0,
         rowsOf({"....#...", "...#....", "..#.....", ".#......", "#......."})},
        {"one point", 3, 3, 3, 3,
         rowsOf({"........", "........", "........", "...#....", "........"})},
        {"vertical", 6, 4, 6, 1,
         rowsOf({"........", "......#.", "......#.", "......#.", "......#."})},
        {"entering from off screen", -3, -3, 2, 2,
         rowsOf({"#.......", ".#......", "..#.....", "........", "........"})},
        {"from far away", INT_MIN, 2, INT_MAX, 2,
         rowsOf({"........", "........", "########", "........", "........"})},
        {"wholly off screen", -10, 0, -1, 4,
         rowsOf({"........", "........", "........", "........", "........"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = freshSurface();
        s.drawLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(region(s, 0, 0, 8, 5), c.picture);
    }
}

TEST(Lines, TheRuleOfTheFixedScreenIsOneRowOfPixels) {
    Surface s = freshSurface();
    s.drawLine(3, 370, 630, 370);
    expectScreen(s, [](int x, int y) { return y == 370 && x >= 3 && x <= 630; });
}

TEST(Lines, FarEndPointsStayOnTheirTrack) {
    // Clipping must not shift the pixels that show: a long diagonal crosses the screen on
    // the same pixels as its visible part alone.
    Surface whole = freshSurface();
    whole.drawLine(-1000000, -1000000, 1000000, 1000000);
    Surface part = freshSurface();
    // The visible part of the diagonal ends at 479, 479, where it reaches the bottom of the
    // screen.
    part.drawLine(0, 0, 479, 479);
    EXPECT_EQ(whole.pixels(), part.pixels());

    Surface slanted = freshSurface();
    slanted.drawLine(-640, -240, 1279, 719);  // slope 1/2, passes (0, 80)
    // The exact slope is 959 / 1919, a little under one half. At x = 0 the line is at 79.83, which
    // rounds to 80, and at the last sample, x = 629, it is at 394.17, which agrees with 80 + 314.
    for (int x = 0; x < 640; x += 37) {
        SCOPED_TRACE(x);
        EXPECT_EQ(slanted.pixel(x, 80 + x / 2), 1);
    }
}

// ---- images ----

std::vector<std::uint8_t> checkerboard16() {
    std::vector<std::uint8_t> bytes;
    for (int row = 0; row < 16; ++row) {
        // 0xAA starts with a set bit and 0x55 with a clear one, so alternate rows are shifted by a
        // pixel. Two bytes a row for 16 rows make 32 bytes.
        bytes.push_back(row % 2 ? 0x55 : 0xAA);
        bytes.push_back(row % 2 ? 0x55 : 0xAA);
    }
    return bytes;
}

TEST(PutImage, MustLieWhollyOnTheScreen) {
    struct Case {
        int x, y;
        bool fits;
    };
    // A 16 x 16 image fits up to x = 624 and y = 464, since 624 + 16 = 640 and 464 + 16 = 480. At
    // INT_MAX the sum x + 16 would overflow an int, so the limit has to be tested without forming
    // it that way.
    const Case cases[] = {{624, 0, true},      {625, 0, false},    {0, 464, true}, {0, 465, false},
                          {624, 464, true},    {-1, 0, false},     {0, -1, false}, {640, 0, false},
                          {INT_MAX, 0, false}, {0, INT_MAX, false}};
    const auto image = checkerboard16();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Surface s = freshSurface();
        const auto revision = s.revision();
        EXPECT_EQ(s.putImage(c.x, c.y, 16, 16, image), c.fits);
        EXPECT_EQ(s.revision() != revision, c.fits);
        if (!c.fits) {
            // Unlike boxes and lines, an image is not clipped: a refused one leaves no pixel at
            // all.
            expectScreen(s, [](int, int) { return false; });
        }
    }
}

TEST(PutImage, RefusesAnImageWithTooFewBytes) {
    Surface s = freshSurface();
    const auto image = checkerboard16();
    // Seventeen rows of two bytes need 34 bytes and the image has 32. The next call has bytes
    // enough but a negative width.
    EXPECT_FALSE(s.putImage(0, 0, 16, 17, image));
    EXPECT_FALSE(s.putImage(0, 0, -1, 2, image));
    expectScreen(s, [](int, int) { return false; });
}

TEST(PutImage, InvertsUnderItsOneBitsAndIgnoresBitsPastTheWidth) {
    Surface s = freshSurface();
    // Height 0 makes this a single inked row at y = 1, so the image meets blank and inked pixels.
    s.fillBox(0, 1, 7, 0);
    const std::vector<std::uint8_t> image = {0xFF, 0xA7, 0x1F};  // 3 wide: 111, 101, 000
    ASSERT_TRUE(s.putImage(1, 0, 3, 3, image));
    // Row 0 inks columns 1 to 3. In row 1 the bits 101 clear columns 1 and 3 and leave column 2
    // inked. In row 2 the three bits are 0, and the five set bits of 0x1F after them have no
    // effect.
    EXPECT_EQ(region(s, 0, 0, 6, 3), rowsOf({".###..", "#.#.##", "......"}));
}

TEST(PutImage, TwiceInTheSamePlaceRestoresThePicture) {
    Surface s = freshSurface();
    s.drawLine(0, 0, 30, 20);
    ASSERT_TRUE(s.moveTextCursor(1, 2));
    s.writeText("K");
    const auto before = s.pixels();
    const auto image = checkerboard16();
    ASSERT_TRUE(s.putImage(5, 3, 16, 16, image));
    // Without this check, a putImage that drew nothing would pass the test too.
    EXPECT_NE(s.pixels(), before);
    ASSERT_TRUE(s.putImage(5, 3, 16, 16, image));
    EXPECT_EQ(s.pixels(), before);
    EXPECT_EQ(s.cellCode(1, 2), 'K') << "graphics leave cell codes alone";
}

TEST(PutImage, AnOddWidthUsesWholeBytesPerRow) {
    Surface s = freshSurface();
    // 9 wide: two bytes a row; the second byte holds only pixel 9 in its top bit.
    const std::vector<std::uint8_t> image = {0x80, 0x80, 0x00, 0x7F};
    ASSERT_TRUE(s.putImage(0, 0, 9, 2, image));
    // In the second row 0x7F has its top bit clear, and its seven set bits lie past the width, so
    // the row stays blank.
    EXPECT_EQ(region(s, 0, 0, 10, 2), rowsOf({"#.......#.", ".........."}));
}

// ---- the console of error reports ----

TEST(WriteConsole, FollowsCarriageReturnLineFeedAndBell) {
    Surface s = freshSurface();
    int bells = 0;
    s.setBell([&bells] { ++bells; });
    ASSERT_TRUE(s.moveTextCursor(10, 20));
    // Here LF moves down only and CR goes to column 1 only, whereas writeText treats both as a
    // full line end. After "ab" the cursor is at column 22, where the "c" lands one row lower. The
    // tab is drawn as a glyph instead of moving to a stop.
    s.writeConsole("ab\nc\rd\a\t");
    EXPECT_EQ(s.cellCode(10, 20), 'a');
    EXPECT_EQ(s.cellCode(10, 21), 'b');
    EXPECT_EQ(s.cellCode(11, 22), 'c') << "LF keeps the column";
    EXPECT_EQ(s.cellCode(11, 1), 'd');
    expectCellShows(s, 11, 2, '\t');
    EXPECT_EQ(bells, 1);
    EXPECT_EQ(s.cursorRow(), 11);
    EXPECT_EQ(s.cursorColumn(), 3);
}

TEST(WriteConsole, WrapsAfterColumn80AndScrollsAtTheBottom) {
    struct Case {
        const char* name;
        std::int16_t row;
        int endRow;
        bool scrolled;
    };
    const Case cases[] = {
        {"row 28", 28, 29, false}, {"row 29", 29, 29, true}, {"row 30", 30, 29, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = freshSurface();
        ASSERT_TRUE(s.moveTextCursor(1, 1));
        // The "T" in the top row is a marker: a scroll pushes it out, so its code tells whether
        // the window moved.
        s.writeConsole("T");
        ASSERT_TRUE(s.moveTextCursor(c.row, 5));
        s.writeConsole("\n");
        EXPECT_EQ(s.cursorRow(), c.endRow);
        EXPECT_EQ(s.cursorColumn(), 5);
        EXPECT_EQ(s.cellCode(1, 1), c.scrolled ? Surface::noCode : 'T');
    }
    Surface s = freshSurface();
    ASSERT_TRUE(s.moveTextCursor(29, 79));
    // The console fills the row character by character instead of moving the whole string on, as
    // writeText would. The "x" and "y" take columns 79 and 80, then the wrap on row 29 scrolls
    // them to row 28.
    s.writeConsole("xyz");
    EXPECT_EQ(s.cellCode(28, 79), 'x');
    EXPECT_EQ(s.cellCode(28, 80), 'y');
    EXPECT_EQ(s.cellCode(29, 1), 'z');
}

// ---- revision ----

TEST(Revision, GrowsWithPixelsAndNotWithCursorMoves) {
    Surface s = freshSurface();
    s.setBell([] {});
    struct Step {
        const char* name;
        std::function<void(Surface&)> run;
        bool changes;
    };
    // All steps run on one surface in this order, so each begins where the last one left off. The
    // cursor codes end with the home code, which puts the later line end on row 1, where it cannot
    // scroll. The refused image would reach from x = 630 to past the right edge.
    const Step steps[] = {
        {"text", [](Surface& t) { t.writeText("a"); }, true},
        {"cursor move", [](Surface& t) { (void)t.moveTextCursor(9, 9); }, false},
        {"cursor codes", [](Surface& t) { t.writeText("\x1c\x1d\x1e\x1f\a\v"); }, false},
        {"line", [](Surface& t) { t.drawLine(0, 100, 10, 100); }, true},
        {"box", [](Surface& t) { t.drawBox(20, 20, 5, 5); }, true},
        {"fill", [](Surface& t) { t.fillBox(40, 40, 5, 5); }, true},
        {"erase", [](Surface& t) { t.fillBox(40, 40, 5, 5, 0); }, true},
        {"image", [](Surface& t) { (void)t.putImage(60, 60, 16, 16, checkerboard16()); }, true},
        {"failed image", [](Surface& t) { (void)t.putImage(630, 60, 16, 16, checkerboard16()); },
         false},
        {"line end inside the window", [](Surface& t) { t.writeText("\n"); }, false},
        {"scroll",
         [](Surface& t) {
             (void)t.moveTextCursor(29, 1);
             // From row 29 the same line end scrolls the window, and that counts as a change of
             // the picture.
             t.writeText("\n");
         },
         true},
        {"clear", [](Surface& t) { t.clearScreen(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const auto before = s.revision();
        step.run(s);
        if (step.changes) {
            EXPECT_GT(s.revision(), before);
        } else {
            EXPECT_EQ(s.revision(), before);
        }
    }
}

}  // namespace
}  // namespace kitvu::test

namespace kitvu::test {
namespace {

std::vector<std::uint8_t> glyphBytes(std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(32);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The first byte is the seed itself, so different seeds give different images; sums past
        // 255 wrap. Seed 5 starts 5, 12, 19.
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

TEST(Shadow, RemembersEachImageAsPutUntilItErasesItselfOrAFillCoversIt) {
    Surface s;
    s.setScreenMode();
    for (int i = 0; i < 39; ++i) {
        // The images stand side by side from x = 2 to 625 without overlapping, so each keeps its
        // own record.
        ASSERT_TRUE(s.putImage(16 * i + 2, 416, 16, 16, glyphBytes(static_cast<std::uint8_t>(i))));
    }
    ASSERT_EQ(s.images().size(), 39u);
    EXPECT_EQ(s.images()[5], (Surface::ImagePut{82, 416, 16, 16, glyphBytes(5)}));

    // An image inverts the pixels under it, so the same bytes in the same place cancel out and
    // both records go. Image 5 stands at 16 * 5 + 2 = 82.
    s.putImage(82, 416, 16, 16, glyphBytes(5));  // the same bytes again: both gone
    EXPECT_EQ(s.images().size(), 38u);
    // Image 1 is already at x = 18 with other bytes. The two do not cancel, so the count goes from
    // 38 to 39.
    s.putImage(18, 416, 16, 16, glyphBytes(9));  // other bytes on top: both kept
    EXPECT_EQ(s.images().size(), 39u);

    s.fillBox(1, 415, 630, 17, 0);  // the strip's band: every strip image is gone
    EXPECT_TRUE(s.images().empty());
    s.putImage(31, 383, 16, 16, glyphBytes(1));
    // The fill begins at column 40 and the image at column 31, so part of the image is still on
    // the screen.
    s.fillBox(40, 380, 50, 30, 0);  // covers only part of it: kept, the pixels tell the rest
    EXPECT_EQ(s.images().size(), 1u);
    s.clearScreen();
    EXPECT_TRUE(s.images().empty());
}

TEST(Shadow, RemembersOutlinesAndStraightLinesDrawnInColourOneUntilErased) {
    Surface s;
    s.setScreenMode();
    s.drawBox(28, 380, 175, 21, 1);
    s.drawBox(210, 380, 38, 21);  // the default colour is 1
    s.drawLine(3, 370, 630, 370);
    s.drawLine(0, 0, 50, 20);        // slanted: not recorded
    s.drawBox(28, 380, 175, 21, 1);  // again: still one record
    // The repeated box comes last: drawing it again moves its record to the end instead of adding
    // a second one. A record holds both corners, and the flag is true for a box and false for a
    // line.
    const std::vector<Surface::Stroke> drawn = {
        {210, 380, 248, 401, true}, {3, 370, 630, 370, false}, {28, 380, 203, 401, true}};
    EXPECT_EQ(s.strokes(), drawn);

    s.drawBox(28, 380, 175, 21, 0);
    // From 203, 401 the negative sizes lead back to 28, 380. The box has no record any more, and
    // erasing it again must not disturb the others.
    s.drawBox(203, 401, -175, -21, 0);  // the same box from its other corner: nothing left
    // The line was drawn from left to right and is erased from right to left, so the match cannot
    // depend on the direction.
    s.drawLine(630, 370, 3, 370, 0);
    EXPECT_EQ(s.strokes(), (std::vector<Surface::Stroke>{{210, 380, 248, 401, true}}));
    // The fill reaches from 200, 370 to 300, 410 and so covers the remaining box completely.
    s.fillBox(200, 370, 100, 40, 0);
    EXPECT_TRUE(s.strokes().empty());
}

TEST(Shadow, TheTextWindowsScrollMovesTheRecordsWithTheirPixels) {
    Surface s;
    s.setScreenMode();
    s.putImage(19, 14, 16, 16, glyphBytes(1));   // rows 1 and 2: partly scrolled out
    s.putImage(31, 383, 16, 16, glyphBytes(2));  // rows 24 and 25: moves up
    s.putImage(31, 458, 16, 16, glyphBytes(3));  // rows 29 and 30: torn apart
    s.putImage(31, 464, 16, 16, glyphBytes(4));  // row 30: stays
    s.drawBox(28, 380, 175, 21, 1);
    s.moveTextCursor(29, 1);
    s.writeTextLine("x");
    const std::vector<Surface::ImagePut> kept = {{31, 367, 16, 16, glyphBytes(2)},
                                                 {31, 464, 16, 16, glyphBytes(4)}};
    EXPECT_EQ(s.images(), kept);
    EXPECT_EQ(s.strokes(), (std::vector<Surface::Stroke>{{28, 364, 203, 385, true}}));
    s.writeText("\f");  // clears rows 1..29 and what lay wholly in them
    EXPECT_EQ(s.images(), (std::vector<Surface::ImagePut>{{31, 464, 16, 16, glyphBytes(4)}}));
    EXPECT_TRUE(s.strokes().empty());
}

}  // namespace
}  // namespace kitvu::test
