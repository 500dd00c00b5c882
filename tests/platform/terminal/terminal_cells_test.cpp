/*
 * Draws text, glyphs and lines on a pixel surface and checks the terminal cells they turn into, 30
 * rows of 80 cells with 8 by 16 pixels each. Some tests ask for the look of single cells or of the
 * whole screen; others send the renderer's frames to a virtual terminal and read back characters,
 * reverse video and scrolling. The renderer remembers what it last sent, so a test that wants a
 * difference must ask for frames in order and feed them to the same terminal. Small helpers paint
 * cells, build recognisable glyphs and find the rows a frame touches. The last test runs the built
 * font through the same conversion.
 */
#include "platform/terminal/terminal_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "font/glyph_character_lookup.h"
#include "harness/vterm_screen.h"

namespace kitvu {
namespace {

using test::VirtualTerminal;

// The screen mode is set before anything is drawn, so the tests start from the same blank screen.
DisplaySurface blankSurface() {
    DisplaySurface surface;
    surface.setScreenMode();
    return surface;
}

// Paints the cell at row, column with a picture of 16 rows of 8 pixels, "#" for colour 1.
void paintCell(DisplaySurface& surface, int row, int column,
               const std::array<std::string, 16>& rows) {
    // Rows and columns count from 1, pixels from 0: row 3, column 7 starts at x 48, y 32. A box
    // with extents 0, 0 is a single pixel, and unmarked pixels are painted in colour 0, so the
    // cell's old content is replaced.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            surface.fillBox((column - 1) * 8 + x, (row - 1) * 16 + y, 0, 0,
                            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#');
        }
    }
}

// Asks the predicate for each pixel of one cell, x from 0 to 7 and y from 0 to 15 counted within
// the cell.
std::array<std::string, 16> picture(const std::function<bool(int x, int y)>& inked) {
    std::array<std::string, 16> rows;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            rows[static_cast<std::size_t>(y)] += inked(x, y) ? '#' : '.';
        }
    }
    return rows;
}

// Row and column count from 1; the text goes where the cursor was just put.
void writeAt(DisplaySurface& surface, int row, int column, const std::string& text) {
    surface.moveTextCursor(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
    surface.writeText(text);
}

TEST(TerminalCells, TextShowsAsItsCharacterAndInvertedTextInReverseVideo) {
    DisplaySurface surface = blankSurface();
    // The NUL is added as a single character because it would end a literal. It and 0xff both come
    // out as blanks in the row expected below.
    writeAt(surface, 1, 1, std::string("Hi\x01\x7f") + '\0' + "\xff\xdb\x18\xe4");
    writeAt(surface, 2, 1, "A");
    const std::vector<std::uint8_t> allInked(16, 0xff);
    // Putting an image flips the pixels under its set bits. Row 2 starts at y 16, so a full image
    // there turns the A into its exact inverse, and putting it once more would restore the letter.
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
    // A quadrant is 4 by 8 pixels and counts as inked from 16 of its 32, which a checkerboard just
    // reaches. A line one pixel thick puts at most 8 pixels into a quadrant, so it needs a rule of
    // its own: it has to cross the whole cell. That is why the line of 6 pixels leaves the cell
    // blank, and the two full lines at y 3 and x 1 fill three quadrants.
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

TEST(TerminalCells, TextUnderUnknownGraphicsTurnsToBlocksAndComesBackWhenTheGraphicsGo) {
    DisplaySurface surface = blankSurface();
    // Row 25 starts at y 384, and the four dots take x 0 to 31.
    writeAt(surface, 25, 1, "....");
    const std::vector<std::uint8_t> bar(16, 0xff);
    surface.putImage(8, 384, 8, 16, bar);  // an image that is no glyph, over the second dot
    EXPECT_EQ(terminalCellLook(surface, 25, 1).character, U'.');
    EXPECT_EQ(terminalCellLook(surface, 25, 2).character, U'.');  // exactly inverted
    EXPECT_TRUE(terminalCellLook(surface, 25, 2).reverse);
    // The second put of the same bar takes the first one away and leaves the plain dot.
    surface.putImage(8, 384, 8, 16, bar);
    // The bar covers x 17 to 24 and y 386 to 389. In column 3 that is three pixels by four rows on
    // the left, 12 and too few, and four by four on the right, 16 and just enough, so the upper
    // right quadrant shows.
    surface.putImage(17, 386, 8, 4, bar);  // across the third and fourth
    EXPECT_EQ(terminalCellLook(surface, 25, 3).character, U'\u259D');  // a block, no dot
    surface.putImage(17, 386, 8, 4, bar);
    EXPECT_EQ(terminalCellLook(surface, 25, 2).character, U'.');
    EXPECT_EQ(terminalCellLook(surface, 25, 3).character, U'.');
    EXPECT_FALSE(terminalCellLook(surface, 25, 3).reverse);
}

// The rows that a frame moves the cursor to, in order.
std::vector<int> rowsDrawn(const std::string& frame) {
    std::vector<int> rows;
    // Looks at each escape sequence that starts with ESC [, skips its digits and semicolons and
    // keeps it if the final letter is H, the cursor move. "\x1b[25;1H" gives 25, as stoi stops at
    // the semicolon, while "\x1b[?25h" stops at the question mark and is passed over. A move
    // without a row number would make stoi throw.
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
    // The renderer compares with what it sent last, so asking again for an unchanged surface gives
    // an empty string.
    EXPECT_EQ(renderer.frame(surface), "");

    // The edges lie at x 28 and 203 and at y 380 and 401. Columns 5 to 25 of row 25, x 32 to 199
    // and y 384 to 399, are wholly inside and turn to reverse video; columns 4 and 26 hold the
    // side edges and stay as they were.
    surface.drawBox(28, 380, 175, 21, 1);  // the main loop's cursor box
    const std::string blinkOn = renderer.frame(surface);
    EXPECT_EQ(rowsDrawn(blinkOn), (std::vector<int>{25}));  // its edges are no blocks
    // A blink repeats for as long as the box is shown, so its cost is bounded here.
    EXPECT_LT(blinkOn.size(), 256u);
    terminal.feed(blinkOn);
    EXPECT_EQ(terminal.character(25, 13), U'(');
    EXPECT_TRUE(terminal.reverse(25, 13));
    EXPECT_TRUE(terminal.reverse(25, 5));
    EXPECT_TRUE(terminal.reverse(25, 25));
    EXPECT_FALSE(terminal.reverse(25, 4));
    EXPECT_FALSE(terminal.reverse(25, 26));
    EXPECT_EQ(terminal.character(24, 10), U' ');
    surface.drawBox(28, 380, 175, 21, 0);
    terminal.feed(renderer.frame(surface));
    EXPECT_FALSE(terminal.reverse(25, 13));

    surface.fillBox(100, 100, 0, 0, 1);  // a single pixel of row 7 is not enough for a block
    EXPECT_EQ(renderer.frame(surface), "");
    // After this the renderer can no longer rely on what the terminal shows, so the next frame
    // carries all 30 rows although the surface has not changed.
    renderer.invalidate();
    EXPECT_EQ(rowsDrawn(renderer.frame(surface)).size(), 30u);
}

// A 16 x 16 glyph: a frame with `mark` as its second row, so that each mark is another glyph.
std::vector<std::uint8_t> glyph(std::uint8_t mark) {
    std::vector<std::uint8_t> bytes(32, 0);
    // Two bytes make a row, the leftmost pixel in the highest bit. The first and last rows are
    // solid, and the others have only their outermost pixels set, 0x80 on the left and 0x01 on the
    // right.
    for (int row = 0; row < 16; ++row) {
        bytes[2 * row] = row == 0 || row == 15 ? 0xff : 0x80;
        bytes[2 * row + 1] = row == 0 || row == 15 ? 0xff : 0x01;
    }
    // Replaces the left byte of the second row, so it has to come after the loop that fills the
    // frame.
    bytes[2] = mark;
    return bytes;
}

// Knows the glyphs with marks 1, 2 and 3.
CellOptions knowingThreeGlyphs(bool asciiOnly = false) {
    CellOptions options;
    options.asciiOnly = asciiOnly;
    // The glyph matches only if its 32 bytes are all equal. The result 0 means an unknown glyph,
    // which is then shown by its pixels, as strip glyph 1 is in the next test.
    options.glyphCharacter = [](std::span<const std::uint8_t, 32> bytes) -> char32_t {
        const std::vector<std::uint8_t> put(bytes.begin(), bytes.end());
        for (const auto& [mark, character] :
             {std::pair{1, U'\u4E2D'}, std::pair{2, U'\u56FD'}, std::pair{3, U'\u03B1'}}) {
            if (put == glyph(static_cast<std::uint8_t>(mark))) {
                return character;
            }
        }
        return 0;
    };
    return options;
}

TEST(TerminalCells, AKnownGlyphShowsAsItsCharacterOverTheTwoCellsThatHoldMostOfIt) {
    DisplaySurface surface = blankSurface();
    // Covers x 19 to 34 and y 14 to 29. Row 2 holds 14 of its 16 pixel rows, and columns 3, 4 and
    // 5 hold 5, 8 and 3 of its pixel columns, so the character goes to columns 3 and 4.
    surface.putImage(19, 14, 16, 16, glyph(1));    // the first title glyph
    // Only its top pixel row lies in row 24. Of its 16 pixel columns, column 4 holds 1, column 5
    // holds 8 and column 6 holds 7, hence columns 5 and 6.
    surface.putImage(31, 383, 16, 16, glyph(2));   // the first label glyph
    // Strip glyph n starts at x 16n + 2, so its character begins in column 2n + 1: glyph 38 at x
    // 610 belongs to column 77. Row 27 starts at y 416, so the strip fits the row exactly.
    surface.putImage(2, 416, 16, 16, glyph(1));    // strip glyph 0
    surface.putImage(18, 416, 16, 16, glyph(9));   // strip glyph 1: not a known glyph
    surface.putImage(34, 416, 16, 16, glyph(3));   // strip glyph 2: a character one cell wide
    surface.putImage(50, 416, 16, 16, glyph(2));   // strip glyph 3
    surface.putImage(610, 416, 16, 16, glyph(2));  // strip glyph 38
    TerminalCellRenderer renderer;
    renderer.setOptions(knowingThreeGlyphs());
    VirtualTerminal terminal(30, 80);
    terminal.feed(renderer.frame(surface));

    EXPECT_EQ(terminal.character(2, 3), U'\u4E2D');
    EXPECT_EQ(terminal.character(1, 3), U' ');  // its top two pixel rows
    EXPECT_EQ(terminal.character(25, 5), U'\u56FD');
    EXPECT_EQ(terminal.character(27, 1), U'\u4E2D');
    // Any block element will do; the point is that the unknown glyph has ink in both its cells.
    for (const int column : {3, 4}) {  // glyph 1 as its pixels
        EXPECT_GE(terminal.character(27, column), U'\u2580');
        EXPECT_LE(terminal.character(27, column), U'\u259F');
    }
    EXPECT_EQ(terminal.character(27, 5), U'\u03B1');
    // The narrow character leaves its second cell blank, which keeps the next glyph at column 7.
    EXPECT_EQ(terminal.character(27, 6), U' ');
    EXPECT_EQ(terminal.character(27, 7), U'\u56FD');  // still in its place
    EXPECT_EQ(terminal.character(27, 77), U'\u56FD');
    EXPECT_EQ(terminal.row(27, 80).substr(79), U" ");
    EXPECT_EQ(terminal.linesScrolledOut, 0);
}

TEST(TerminalCells, AGlyphThatIsNotWholeOrOverlapsAnotherShowsAsItsPixels) {
    struct Case {
        const char* what;
        std::function<void(DisplaySurface&)> spoil;
    };
    // The glyph covers x 98 to 113 and y 194 to 209. The text goes into row 14, from y 208 on, so
    // it touches only the glyph's last two pixel rows, outside the cells that show the character.
    // Even that must end the recognition.
    const std::vector<Case> cases = {
        {"text over part of it", [](DisplaySurface& s) { writeAt(s, 14, 14, "x"); }},
        {"another glyph over it",
         [](DisplaySurface& s) { s.putImage(106, 202, 16, 16, glyph(2)); }},
        {"a pixel drawn into it", [](DisplaySurface& s) { s.fillBox(108, 200, 0, 0, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplaySurface surface = blankSurface();
        surface.putImage(98, 194, 16, 16, glyph(1));  // cells 13 and 14 of row 13
        // First shows that the glyph is recognised, as otherwise the check after the change would
        // prove nothing.
        EXPECT_EQ(terminalCellLook(surface, 13, 13, knowingThreeGlyphs()).character, U'\u4E2D');
        c.spoil(surface);
        EXPECT_NE(terminalCellLook(surface, 13, 13, knowingThreeGlyphs()).character, U'\u4E2D');
        // Character 0 marks the right half of a wide character. Once the left cell no longer holds
        // one, a 0 here would leave half a character without its beginning.
        EXPECT_NE(terminalCellLook(surface, 13, 14, knowingThreeGlyphs()).character, 0u);
    }
}

TEST(TerminalCells, OutlinesShowAsReverseVideoInsideThemAndTheRuleAsALine) {
    DisplaySurface surface = blankSurface();
    surface.putImage(214, 383, 16, 16, glyph(1));  // the labels of the first face
    surface.putImage(230, 383, 16, 16, glyph(2));
    // Only 79 dots, so column 80 stays empty.
    writeAt(surface, 26, 1, std::string(79, '.'));
    // The edges lie at x 210 and 248 and at y 380 and 401. Column 27 has five of its eight pixels
    // to the right of the left edge and counts as inside. In the blink test above, column 4 had
    // only three pixels inside its box and did not.
    surface.drawBox(210, 380, 38, 21, 1);
    // Row 24 covers y 368 to 383, so the line runs through it. It ends at x 630, before column 80
    // begins at 632, while column 1 shows as a line although its first three pixels are free.
    surface.drawLine(3, 370, 630, 370);
    const CellLooks looks = terminalCellLooks(surface, knowingThreeGlyphs());
    auto at = [&](int row, int column) {
        // The looks are stored row after row, 80 to a row: row 25, column 28 is element 24 * 80 +
        // 27, or 1947.
        return looks[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
    };
    EXPECT_EQ(at(25, 28), (CellLook{U'\u4E2D', true}));
    // The right half of the wide character is reversed as well, so that the highlight has no gap.
    EXPECT_EQ(at(25, 29), (CellLook{0, true}));
    EXPECT_EQ(at(25, 30), (CellLook{U'\u56FD', true}));
    EXPECT_EQ(at(25, 27), (CellLook{U' ', true}));
    EXPECT_EQ(at(25, 32), (CellLook{U' ', false}));  // the right edge's column
    EXPECT_EQ(at(24, 1), (CellLook{U'\u2500', false}));
    EXPECT_EQ(at(24, 30), (CellLook{U'\u2500', false}));  // line and the box's top edge
    EXPECT_EQ(at(24, 80), (CellLook{U' ', false}));
    EXPECT_EQ(at(26, 30), (CellLook{U'.', false}));  // the dots under the bottom edge
}

TEST(TerminalCells, WithoutUtf8OnlyAsciiIsSentAndTheLayoutStays) {
    DisplaySurface surface = blankSurface();
    // In code page 437 these four bytes are the left, right, up and down arrows, for which <, >, ^
    // and v are sent.
    writeAt(surface, 23, 1, std::string(" use \x1b \x1a \x18 \x19, <ESC>"));
    writeAt(surface, 26, 1, std::string("\xdb\xdf"));
    surface.drawLine(3, 370, 630, 370);
    surface.putImage(2, 416, 16, 16, glyph(1));
    surface.drawBox(28, 380, 175, 21, 1);
    TerminalCellRenderer renderer;
    renderer.setOptions(knowingThreeGlyphs(true));
    const std::string frame = renderer.frame(surface);
    for (const char c : frame) {
        // Without the cast, a byte from 0x80 up would be negative where char is signed and would
        // pass the comparison.
        ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
    }
    VirtualTerminal terminal(30, 80);
    terminal.feed(frame);
    EXPECT_EQ(terminal.row(23, 20), U" use < > ^ v, <ESC> ");
    EXPECT_EQ(terminal.row(26, 3), U"#\" ");  // a full and an upper half block
    EXPECT_EQ(terminal.character(24, 40), U'-');
    // The glyph's character is not ASCII, so its pixels are used. Column 2 lies wholly under the
    // glyph's solid top and bottom rows, which ink both halves; columns 1 and 3 are crossed only
    // in part.
    EXPECT_EQ(terminal.row(27, 3), U" # ");  // the glyph's frame as stand-ins
    EXPECT_TRUE(terminal.reverse(25, 10));
    EXPECT_EQ(terminal.linesScrolledOut, 0);
}

TEST(TerminalCells, NothingIsDrawnOutsideASmallerTerminal) {
    DisplaySurface surface = blankSurface();
    for (int row = 1; row <= 30; ++row) {
        // Neighbouring rows get different letters, so a row drawn in the wrong place shows: row 1
        // is B, row 23 is X and row 24 is Y.
        writeAt(surface, row, 1, std::string(80, static_cast<char>('A' + row % 26)));
    }
    TerminalCellRenderer renderer;
    // The surface still has 30 rows of 80 cells; the frame has to be cut to the first 24 rows and
    // 60 columns.
    renderer.setTerminal(24, 60);
    VirtualTerminal terminal(24, 60);
    const std::string frame = renderer.frame(surface);
    terminal.feed(frame);
    EXPECT_EQ(rowsDrawn(frame).size(), 24u);
    EXPECT_EQ(terminal.linesScrolledOut, 0);
    EXPECT_EQ(terminal.character(1, 1), U'B');
    // The bottom right cell is filled too, a place where a careless write would scroll the screen.
    EXPECT_EQ(terminal.character(24, 60), U'Y');
    EXPECT_EQ(terminal.character(23, 60), U'X');
}

// The built font's record of `glyph` (1-based) in `face` (0 or 1).
std::vector<std::uint8_t> builtRecord(const std::string& font, int face, int glyph) {
    // A face takes 4418 records of 32 bytes, 141,376 bytes in all, so glyph 1 of face 1 starts at
    // that offset.
    const std::size_t at =
        static_cast<std::size_t>(face) * 4418 * 32 + static_cast<std::size_t>(glyph - 1) * 32;
    return {font.begin() + static_cast<std::ptrdiff_t>(at),
            font.begin() + static_cast<std::ptrdiff_t>(at + 32)};
}

TEST(TerminalCells, EverySymbolPageOfBothFacesShowsACharacterForEveryInkedGlyph) {
    // Reads the font from the build folder, so it has to be built before this test runs.
    std::ifstream in(std::string(KITVU_BUILD_DIR) + "/kitvu.fnt", std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(font.size(), 2u * 4418 * 32);
    CellOptions options;
    options.glyphCharacter = glyphCharacterByBytes();
    // The symbol rows are glyphs 1..658; the strip pages through them 39 at a time.
    for (int face = 0; face < 2; ++face) {
        // Makes 17 pages. The last starts at glyph 625 and draws up to 663, which is still within
        // the face; the check below stops at 658.
        for (int first = 1; first <= 658; first += 39) {
            DisplaySurface surface = blankSurface();
            for (int i = 0; i < 39; ++i) {
                surface.putImage(16 * i + 2, 416, 16, 16, builtRecord(font, face, first + i));
            }
            const CellLooks looks = terminalCellLooks(surface, options);
            for (int i = 0; i < 39 && first + i <= 658; ++i) {
                const std::vector<std::uint8_t> record = builtRecord(font, face, first + i);
                // An empty record rightly shows as a blank, so it is left out of the check.
                if (std::all_of(record.begin(), record.end(), [](auto b) { return b == 0; })) {
                    continue;
                }
                SCOPED_TRACE(testing::Message() << "face " << face << ", glyph " << first + i);
                // Row 27 begins at element 26 * 80, and glyph i of the page starts in its column
                // 2i + 1.
                const char32_t shown = looks[26 * 80 + static_cast<std::size_t>(2 * i)].character;
                EXPECT_NE(shown, U' ');
                // Characters from U+2580 to U+259F are what unknown glyphs fall back to, so one of
                // them here means that the lookup did not know the record.
                EXPECT_FALSE(shown >= U'\u2580' && shown <= U'\u259F') << "shown as blocks";
            }
        }
    }
}
}  // namespace
}  // namespace kitvu
