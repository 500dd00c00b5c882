/*
 * Draws the fixed parts of the screen from a made-up font file and compares them as text cells and
 * as pixel pictures. The first four tests start a fake machine with a chosen font, call
 * drawFixedScreen and then read the screen and the program state. The last one runs the whole
 * program, because there the title makes the drawing fail. The title given to makeFontFile decides
 * which glyphs are expected. Title and texts share row 2, so a long title is partly painted over
 * while the eight-glyph one is not.
 */
#include "screen/fixed_screen.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/steps.h"
#include "driver/driver.h"
#include "support/fake_host.h"
#include "support/golden.h"

namespace kitvu::test {
namespace {

// 汉字图案制作, a space and 啊: eight glyphs, clear of the texts of row 2.
const std::string eightGlyphTitle = "\xBA\xBA\xD7\xD6\xCD\xBC\xB0\xB8\xD6\xC6\xD7\xF7 \xB0\xA1";
// For the two-byte characters here the number is (first - 0xA9) * 94 + (second - 0xA0): 0xBA 0xBA
// gives 17 * 94 + 26 = 1624. The space takes one byte but is a glyph too, number 1, so fifteen
// bytes make eight glyphs.
const int eightGlyphNumbers[] = {1624, 4378, 3412, 682, 4268, 4411, 1, 659};

// The x of the glyph's first pixel column; the top is y = 383 for all labels, so it is not kept
// here.
struct LabelGlyph {
    int glyph;
    int left;
};
const LabelGlyph labelGlyphs[] = {{2746, 31},  {3938, 47},  {3170, 63},  {2989, 79},
                                  {1868, 214}, {3359, 230}, {1333, 251}, {3359, 267}};

// A title of `count` glyphs 659, 660, ... (0xB0A1, 0xB0A2, ...).
std::string hanziTitle(int count) {
    std::string title;
    for (int i = 0; i < count; ++i) {
        // The second byte rises from 0xA1, so glyph i, counted from 1, has the number 658 + i. The
        // longest title used, 40 glyphs, ends at 0xC8.
        title += '\xB0';
        title += static_cast<char>(0xA1 + i);
    }
    return title;
}

Picture topRows(const Picture& picture, int count) {
    return {picture.begin(), picture.begin() + count};
}

// Each caller creates its TemporaryFolder before the machine and this call.
void drawFixedScreenWith(FakeMachine& machine, const std::string& font) {
    startWithFont(machine, font);
    drawFixedScreen(machine.program);
}

// The rectangle's outline as '#' within the region, everything else '.'.
Picture outline(int x0, int y0, int x1, int y1, int x, int y, int w, int h) {
    Picture rows;
    for (int py = y; py < y + h; ++py) {
        std::string line;
        for (int px = x; px < x + w; ++px) {
            // Corners are inclusive. Without inX and inY the edges would run on past the corners
            // to the border of the region.
            const bool inX = px >= x0 && px <= x1;
            const bool inY = py >= y0 && py <= y1;
            const bool edge = (inX && (py == y0 || py == y1)) || (inY && (px == x0 || px == x1));
            line += edge ? '#' : '.';
        }
        rows.push_back(line);
    }
    return rows;
}

TEST(FixedScreen, WritesEveryTextAtItsCells) {
    struct Case {
        int row;
        int column;
        std::string text;
    };
    // Cells that no text was written to read as 0x7F, so placing it before or after a text also
    // checks that the text starts and stops there.
    const std::string noCode = "\x7f";
    // Some cases look again at part of a longer text to pin a column. In row 25 the text starts at
    // column 13: ten characters, sixteen blanks and the thirteen of the symbol label reach column
    // 51, so the "+" is at 52 and "temp.txt" at 64.
    const Case cases[] = {
        {2, 20, noCode + "1.00" + noCode},
        {2, 56, noCode + std::string(contactAddress) + noCode},
        {3, 1, std::string(79, '=') + noCode},
        {22, 1, std::string(79, '=') + noCode},
        {23, 1,
         " use \x1b \x1a \x18 \x19, <ESC> and <ENTER> to chose; <SPACE> to move cursor; <F1> "
         "delete" +
             noCode},
        {25, 1, std::string(12, '\x7f')},
        {25, 13,
         "(^A - ^Z):" + std::string(16, ' ') + "SYMBOL(\x18 \x19): +  SAVE TO: temp.txt" + noCode},
        {25, 52, "+"},
        {25, 64, "temp.txt"},
        {26, 1, std::string(79, '.') + noCode},
        {28, 1,
         " a b c d e f g h i j k l m n o p q r s t u v w x y z A B C D E F G H I J K L M" +
             std::string(2, '\x7f')},
        {24, 1, std::string(80, '\x7f')},
    };
    TemporaryFolder folder;
    FakeMachine machine;
    drawFixedScreenWith(machine, makeFontFile(eightGlyphTitle));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", column " << c.column);
        EXPECT_EQ(
            cellText(machine.program.screen, c.row, c.column, static_cast<int>(c.text.size())),
            c.text);
    }
}

TEST(FixedScreen, DrawsTheTitleAndTheLabelGlyphsFromFaceOne) {
    TemporaryFolder folder;
    FakeMachine machine;
    drawFixedScreenWith(machine, makeFontFile(eightGlyphTitle));
    const DisplaySurface& screen = machine.program.screen;
    const ProgramState& s = machine.program.state;

    // An ASSERT, since the glyph checks below mean nothing if the title was read with another
    // length.
    ASSERT_EQ(s.titleCount, 8);
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(testing::Message() << "title glyph " << i);
        // Title glyphs are 16 pixels apart starting at x = 19, so the eighth covers 131..146 and
        // ends before "1.00", which starts at x = 160.
        EXPECT_EQ(pixelRows(screen, 16 * i + 3, 14, 16, 16),
                  patternGlyph(eightGlyphNumbers[i - 1], 0));
    }
    for (const LabelGlyph& label : labelGlyphs) {
        SCOPED_TRACE(testing::Message() << "label glyph " << label.glyph);
        EXPECT_EQ(pixelRows(screen, label.left, 383, 16, 16), patternGlyph(label.glyph, 0));
    }
    // The last label glyph is left in the drawing fields; the driver sets the strip after.
    EXPECT_EQ(s.stripCursor, 3359);
    // These are the position of the last label glyph, the second use of glyph 3359.
    EXPECT_EQ(s.drawX, 267);
    EXPECT_EQ(s.drawY, 383);
}

TEST(FixedScreen, FramesTheFirstFaceAndDrawsTheLine) {
    TemporaryFolder folder;
    FakeMachine machine;
    drawFixedScreenWith(machine, "");  // blank glyphs leave only the box inside it
    const DisplaySurface& screen = machine.program.screen;

    // The region reaches one or two pixels beyond the box on each side, so a box that is too large
    // shows up as well.
    EXPECT_EQ(pixelRows(screen, 208, 379, 43, 24), outline(210, 380, 248, 401, 208, 379, 43, 24));
    // The line runs from x = 3 to x = 630 at y = 370; the rows above and below it must stay empty.
    EXPECT_EQ(pixelRows(screen, 0, 369, 640, 3),
              (Picture{std::string(640, '.'), "..." + std::string(628, '#') + std::string(9, '.'),
                       std::string(640, '.')}));
}

TEST(FixedScreen, DrawsAllOfATitleOfThirtyEightGlyphs) {
    TemporaryFolder folder;
    FakeMachine machine;
    drawFixedScreenWith(machine, makeFontFile(hanziTitle(38)));
    const DisplaySurface& screen = machine.program.screen;

    for (int i = 1; i <= 38; ++i) {
        SCOPED_TRACE(testing::Message() << "title glyph " << i);
        const Picture glyph = patternGlyph(658 + i, 0);
        // "1.00" and the contact address are written after the title and paint their whole
        // cells over glyphs 9..11 and 27..35: only their top two rows stay.
        const bool underText = (i >= 9 && i <= 11) || (i >= 27 && i <= 35);
        // Text row 2 starts at y = 16 and the glyphs at y = 14, which leaves rows 14 and 15. At 8
        // pixels a cell, "1.00" in columns 21..24 covers x = 160..191, touching glyph 9 (147..162)
        // through glyph 11 (179..194).
        const int rows = underText ? 2 : 16;
        EXPECT_EQ(pixelRows(screen, 16 * i + 3, 14, 16, rows), topRows(glyph, rows));
    }
    EXPECT_EQ(cellText(screen, 2, 57, 15), contactAddress);
}

TEST(FixedScreen, ATitleThatCannotBeDrawnEndsTheProgramBeforeTheRestOfTheScreen) {
    struct Case {
        const char* name;
        std::string title;
        std::int16_t error;
        int drawnGlyphs;
    };
    // Error 5 comes from a glyph that does not fit on the screen, 63 from a glyph number without a
    // record. The last field counts the glyphs already drawn when the error strikes; they stay on
    // the screen.
    const Case cases[] = {
        // Glyph 39 would end at x = 642.
        {"39 glyphs", hanziTitle(39), 5, 38},
        {"40 glyphs", hanziTitle(40), 5, 38},
        // 0xA1 0xA0 is glyph 0, whose record would lie before the file's first byte.
        {"glyph 0", hanziTitle(2) + "\xA1\xA0", 63, 2},
        {"a glyph far below 1", "AA", 63, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        writeFile("kitvu.fnt", makeFontFile(c.title));
        FakeMachine machine;
        machine.keyboard.type("\x1b");

        const EndOfRun end = runToEnd(machine);

        EXPECT_EQ(end.exitCode, 0);
        const std::string report = formatReport(c.error, step::drawTitle);
        // Only the start of the output is compared, so the program may print more after the
        // report.
        EXPECT_EQ(machine.console.out.substr(0, report.size()), report);
        for (int i = 1; i <= c.drawnGlyphs; ++i) {
            SCOPED_TRACE(testing::Message() << "title glyph " << i);
            EXPECT_EQ(pixelRows(*end.surface, 16 * i + 3, 14, 16, 16), patternGlyph(658 + i, 0));
        }
        // Nothing after the title: no version, no rules, no strip.
        EXPECT_EQ(cellText(*end.surface, 2, 21, 4), std::string(4, '\x7f'));
        EXPECT_EQ(cellText(*end.surface, 3, 1, 1), "\x7f");
        EXPECT_EQ(pixelRows(*end.surface, 2, 416, 16, 1), Picture{std::string(16, '.')});
    }
}

}  // namespace
}  // namespace kitvu::test
