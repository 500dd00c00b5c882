#include "platform/terminal/terminal_cells.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "harness/vterm_screen.h"

namespace kitvu {
namespace {

using test::VirtualTerminal;

DisplaySurface blankSurface() {
    DisplaySurface surface;
    surface.setScreenMode();
    return surface;
}

// Paints the cell at row, column with a picture of 16 rows of 8 pixels, "#" for colour 1.
void paintCell(DisplaySurface& surface, int row, int column,
               const std::array<std::string, 16>& rows) {
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            surface.fillBox((column - 1) * 8 + x, (row - 1) * 16 + y, 0, 0,
                            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#');
        }
    }
}

std::array<std::string, 16> picture(const std::function<bool(int x, int y)>& inked) {
    std::array<std::string, 16> rows;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            rows[static_cast<std::size_t>(y)] += inked(x, y) ? '#' : '.';
        }
    }
    return rows;
}

void writeAt(DisplaySurface& surface, int row, int column, const std::string& text) {
    surface.moveTextCursor(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
    surface.writeText(text);
}

TEST(TerminalCells, TextShowsAsItsCharacterAndInvertedTextInReverseVideo) {
    DisplaySurface surface = blankSurface();
    writeAt(surface, 1, 1, std::string("Hi\x01\x7f") + '\0' + "\xff\xdb\x18\xe4");
    writeAt(surface, 2, 1, "A");
    const std::vector<std::uint8_t> allInked(16, 0xff);
    surface.putImage(0, 16, 8, 16, allInked);  // inverts the A

    TerminalCellRenderer renderer;
    VirtualTerminal terminal(30, 80);
    terminal.feed(renderer.frame(surface));
    EXPECT_EQ(terminal.row(1, 10), U"Hi\u263A\u2302  \u2588\u2191\u03A3 ");
    EXPECT_FALSE(terminal.reverse(1, 1));
    EXPECT_EQ(terminal.character(2, 1), U'A');
    EXPECT_TRUE(terminal.reverse(2, 1));
    EXPECT_FALSE(terminal.reverse(2, 2));
}

TEST(TerminalCells, GraphicsShowAsTheNearestQuadrantBlockAndLinesStayVisible) {
    struct Case {
        const char* what;
        std::function<bool(int, int)> inked;
        char32_t shown;
    };
    const std::vector<Case> cases = {
        {"nothing", [](int, int) { return false; }, U' '},
        {"everything", [](int, int) { return true; }, U'\u2588'},
        {"upper left quadrant", [](int x, int y) { return x < 4 && y < 8; }, U'\u2598'},
        {"lower right quadrant", [](int x, int y) { return x >= 4 && y >= 8; }, U'\u2597'},
        {"left half", [](int x, int) { return x < 4; }, U'\u258C'},
        {"diagonal quadrants", [](int x, int y) { return (x < 4) == (y < 8); }, U'\u259A'},
        {"half of each quadrant inks it", [](int x, int y) { return (x + y) % 2 == 0; }, U'\u2588'},
        {"a few scattered pixels", [](int x, int y) { return x == y % 8 && y % 5 == 0; }, U' '},
        {"a line across the lower half", [](int, int y) { return y == 12; }, U'\u2584'},
        {"a line across the upper half", [](int, int y) { return y == 1; }, U'\u2580'},
        {"a line down the right half", [](int x, int) { return x == 5; }, U'\u2590'},
        {"a corner of two lines", [](int x, int y) { return y == 3 || x == 1; }, U'\u259B'},
        {"a short line stays out", [](int x, int y) { return y == 3 && x < 6; }, U' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplaySurface surface = blankSurface();
        paintCell(surface, 3, 7, picture(c.inked));
        EXPECT_EQ(terminalCellLook(surface, 3, 7).character, c.shown);
        EXPECT_FALSE(terminalCellLook(surface, 3, 7).reverse);
    }
}

TEST(TerminalCells, TextUnderGraphicsTurnsToBlocksAndComesBackWhenTheGraphicsGo) {
    DisplaySurface surface = blankSurface();
    writeAt(surface, 25, 1, "....");
    surface.drawLine(3, 385, 28, 385);  // above the dots, through all four cells
    EXPECT_EQ(terminalCellLook(surface, 25, 1).character, U' ');  // too short to show
    EXPECT_EQ(terminalCellLook(surface, 25, 2).character, U'\u2580');
    surface.drawLine(3, 385, 28, 385, 0);
    EXPECT_EQ(terminalCellLook(surface, 25, 1).character, U'.');
    EXPECT_EQ(terminalCellLook(surface, 25, 2).character, U'.');
}

// The rows that a frame moves the cursor to, in order.
std::vector<int> rowsDrawn(const std::string& frame) {
    std::vector<int> rows;
    for (std::size_t at = frame.find("\x1b["); at != std::string::npos;
         at = frame.find("\x1b[", at + 2)) {
        const std::size_t end = frame.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && frame[end] == 'H') {
            rows.push_back(std::stoi(frame.substr(at + 2)));
        }
    }
    return rows;
}

TEST(TerminalCells, AFrameSendsOnlyTheRowsThatLookDifferent) {
    DisplaySurface surface = blankSurface();
    writeAt(surface, 25, 13, "(^A - ^Z):                SYMBOL(");
    TerminalCellRenderer renderer;
    VirtualTerminal terminal(30, 80);
    const std::string first = renderer.frame(surface);
    EXPECT_EQ(rowsDrawn(first).size(), 30u);
    terminal.feed(first);
    EXPECT_EQ(renderer.frame(surface), "");

    surface.drawBox(28, 380, 175, 21, 1);  // the main loop's cursor box
    const std::string blinkOn = renderer.frame(surface);
    EXPECT_EQ(rowsDrawn(blinkOn), (std::vector<int>{24, 25, 26}));
    EXPECT_LT(blinkOn.size(), 1024u);
    terminal.feed(blinkOn);
    EXPECT_EQ(terminal.character(24, 10), U'\u2584');
    EXPECT_EQ(terminal.character(25, 4), U'\u2590');
    EXPECT_EQ(terminal.character(25, 13), U'(');
    EXPECT_EQ(terminal.character(26, 10), U'\u2580');

    surface.fillBox(100, 100, 0, 0, 1);  // a single pixel of row 7 is not enough for a block
    EXPECT_EQ(renderer.frame(surface), "");
    renderer.invalidate();
    EXPECT_EQ(rowsDrawn(renderer.frame(surface)).size(), 30u);
}

TEST(TerminalCells, NothingIsDrawnOutsideASmallerTerminal) {
    DisplaySurface surface = blankSurface();
    for (int row = 1; row <= 30; ++row) {
        writeAt(surface, row, 1, std::string(80, static_cast<char>('A' + row % 26)));
    }
    TerminalCellRenderer renderer;
    renderer.setTerminalSize(24, 60);
    VirtualTerminal terminal(24, 60);
    const std::string frame = renderer.frame(surface);
    terminal.feed(frame);
    EXPECT_EQ(rowsDrawn(frame).size(), 24u);
    EXPECT_EQ(terminal.linesScrolledOut, 0);
    EXPECT_EQ(terminal.character(1, 1), U'B');
    EXPECT_EQ(terminal.character(24, 60), U'Y');
    EXPECT_EQ(terminal.character(23, 60), U'X');
}

}  // namespace
}  // namespace kitvu
