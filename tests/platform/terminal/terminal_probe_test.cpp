/*
 * Checks how a terminal's answers to the startup probe become facts, and how those facts, with the
 * kernel's window geometry, settle cell size and display mode. Byte strings stand in for the
 * terminal, so nothing here opens a device. Answers go through a parser that is fed, then
 * finished, and that keeps typed keys apart from the facts it gathers. The later tests mostly fill
 * the facts by hand and pass them to the size and mode functions, where a zero size means that
 * nothing was told.
 */
#include "platform/terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kitvu {
namespace {

// Feeds all the answers in one piece and ends the input, so that a sequence still open at the end
// is settled before the facts are read. The facts are returned by value because the parser dies
// with this call. Typed keys are dropped; tests that care about them drive a parser themselves.
TerminalFacts factsOf(const std::string& answers) {
    TerminalProbeParser parser;
    parser.feed(answers);
    parser.finish();
    return parser.facts();
}

TEST(TerminalProbe, AsksEveryQuestionAndTheFenceLast) {
    const std::string query = terminalProbeQuery();
    EXPECT_NE(query.find("\x1b_Gi=31,"), std::string::npos);
    EXPECT_NE(query.find("a=q"), std::string::npos);
    EXPECT_NE(query.find("\x1b[?2;1;0S"), std::string::npos);
    EXPECT_NE(query.find("\x1b[16t"), std::string::npos);
    // The fence is three bytes long, so finding it at size - 3 means nothing follows it. Terminals
    // answer in order: once the fence's answer is in, a question still unanswered will stay so.
    EXPECT_EQ(query.rfind("\x1b[c"), query.size() - 3);
}

TEST(TerminalProbe, ReadsTheAnswersOfKittyXtermAndTheLinuxConsole) {
    const TerminalFacts kitty =
        factsOf("\x1b_Gi=31;OK\x1b\\\x1b[?2;3;0S\x1b[6;20;10t\x1b[4;600;800t\x1b[?62;52c");
    EXPECT_TRUE(kitty.kittyGraphics);
    EXPECT_TRUE(kitty.answeredFence);
    // Sixel support is read from the fence's own answer: 62;52 has no attribute 4, while the xterm
    // list below has one.
    EXPECT_FALSE(kitty.sixel);
    EXPECT_EQ(kitty.sixelWidth, 0);  // the geometry question failed (status 3)
    // Both size reports give the height before the width: 6;20;10 is a cell 10 wide and 20 high,
    // and 4;600;800 a window 800 wide and 600 high.
    EXPECT_EQ(kitty.cellWidth, 10);
    EXPECT_EQ(kitty.cellHeight, 20);
    EXPECT_EQ(kitty.windowWidth, 800);
    EXPECT_EQ(kitty.windowHeight, 600);

    const TerminalFacts xterm =
        factsOf("\x1b[?2;0;1000;1000S\x1b[6;17;9t\x1b[?63;1;2;4;6;9;15;22c");
    EXPECT_FALSE(xterm.kittyGraphics);
    EXPECT_TRUE(xterm.sixel);
    EXPECT_EQ(xterm.sixelWidth, 1000);
    EXPECT_EQ(xterm.sixelHeight, 1000);

    const TerminalFacts console = factsOf("\x1b[?6c");
    EXPECT_TRUE(console.answeredFence);
    EXPECT_FALSE(console.sixel);
    EXPECT_FALSE(console.kittyGraphics);
}

// Graphics support needs both the probe's own image id, 31, and the status OK. The first answer
// has the right id with an error, the second an OK for id 7.
TEST(TerminalProbe, AGraphicsErrorOrAnotherImagesAnswerIsNoKitty) {
    EXPECT_FALSE(factsOf("\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c").kittyGraphics);
    EXPECT_FALSE(factsOf("\x1b_Gi=7;OK\x1b\\\x1b[?62c").kittyGraphics);
}

// The cuts between feeds fall inside sequences on purpose: in the image id, after a lone Esc, and
// before the fence's final letter. The parser has to carry its state from one read to the next.
TEST(TerminalProbe, KeepsTheKeysTypedBetweenTheAnswersInOrder) {
    TerminalProbeParser parser;
    parser.feed("a\x1b[A\x1b_Gi=3");
    EXPECT_FALSE(parser.complete());
    parser.feed("1;OK\x1b\\\x1b");
    // The Esc that ended the last feed could have begun an answer; the q shows that it did not, so
    // both count as typed. The function key after them has the shape of a control sequence, yet it
    // is kept as a key too.
    parser.feed("q\x1b[15~\x7f\x1b[?62;4");
    EXPECT_FALSE(parser.complete());
    parser.feed("c\x1b");
    EXPECT_TRUE(parser.complete());
    EXPECT_TRUE(parser.facts().kittyGraphics);
    EXPECT_TRUE(parser.facts().sixel);
    parser.finish();  // the Esc at the end, after the fence, was typed too
    EXPECT_EQ(parser.takeTyped(), "a\x1b[A\x1bq\x1b[15~\x7f\x1b");
    // Taking the typed keys empties the store, so no key is handed over twice.
    EXPECT_EQ(parser.takeTyped(), "");
}

// Answers no terminal should give, and answers that never end: none of their bytes is a key
// (a letter among them would pick a glyph, an Esc end the program), and no size is taken.
TEST(TerminalProbe, BrokenAndEndlessAnswersAreNeverKeys) {
    const std::string endless(16 * 1024 + 7, '7');
    const std::string fence = "\x1b[?62;4c";
    struct Case {
        const char* what;
        std::string answers;
    };
    const Case cases[] = {
        {"zero sizes", "\x1b[6;0;0t\x1b[4;0;0t"},
        {"negative sizes", "\x1b[4;-480;-640t\x1b[6;-16;-8t"},
        {"a sign before the first number", "\x1b[-6;16;8t"},
        {"an answer the probe does not know", "\x1bP1$r0m\x1b\\\x1b]11;rgb:0/0/0\x07"},
        {"an answer broken off by the next", "\x1b[6;16;\x1b[4;480;640"},
        {"an endless graphics answer", "\x1b_Gi=31;" + endless},
        {"an endless control sequence", "\x1b[" + endless},
        {"an endless control sequence of signs", "\x1b[4;-" + endless},
    };
    for (const Case& c : cases) {
        for (const bool fenced : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (fenced ? ", then the fence" : ", no fence"));
            TerminalProbeParser parser;
            parser.feed("k");  // a key typed before the answers came
            // Pieces of 1000 bytes make the endless answers span many reads, about 17 each. The
            // view's substr clips the last piece to what is left.
            for (std::size_t at = 0; at < c.answers.size(); at += 1000) {
                parser.feed(std::string_view(c.answers).substr(at, 1000));
            }
            // The fence arrives while some of these answers are still open, so its Esc must break
            // them off and be read as a new sequence. The x behind it shows that keys are accepted
            // again. Without a fence, finish() has to discard the open answer.
            if (fenced) {
                parser.feed(fence + "x");
            }
            parser.finish();

            EXPECT_EQ(parser.complete(), fenced);
            EXPECT_EQ(parser.takeTyped(), fenced ? "kx" : "k");
            const TerminalFacts& facts = parser.facts();
            EXPECT_EQ(facts.cellWidth, 0);
            EXPECT_EQ(facts.windowWidth, 0);
        }
    }
}

// The background colour as terminals answer OSC 11: X11's forms, and nothing for the rest.
TEST(TerminalProbe, ReadsTheBackgroundColourInEveryFormTerminalsAnswerIt) {
    struct Case {
        const char* text;
        std::optional<TerminalColor> color;
    };
    // In the rgb: forms a channel has one to four hex digits and is scaled by its own maximum: f
    // is 255, 8 is 8/15 of 255 = 136, and 800 is 127.53, expected as 128, where cutting off the
    // fraction would give 127. The # form fills up with zeros instead, so f is 240 there. The
    // alpha of rgba: is required but does not change the colour. An empty channel, a fifth digit,
    // a trailing space or a digit count that does not split into three equal channels rejects the
    // whole text.
    const Case cases[] = {
        {"rgb:ffff/0000/8080", TerminalColor{255, 0, 128}},
        {"rgb:FF/00/80", TerminalColor{255, 0, 128}},
        {"rgb:f/0/8", TerminalColor{255, 0, 136}},
        {"rgb:fff/000/800", TerminalColor{255, 0, 128}},
        {"rgba:0000/0000/0000/c8c8", TerminalColor{0, 0, 0}},
        {"#ff8000", TerminalColor{255, 128, 0}},
        {"#f80", TerminalColor{240, 128, 0}},  // X11: the leading digits of each channel
        {"#ffff80000000", TerminalColor{255, 128, 0}},
        {"", std::nullopt},
        {"?", std::nullopt},
        {"rgb:", std::nullopt},
        {"rgb:00/00", std::nullopt},
        {"rgb:00/00/00/00", std::nullopt},
        {"rgb:00//00", std::nullopt},
        {"rgb:12345/0/0", std::nullopt},
        {"rgb:zz/00/00", std::nullopt},
        {"rgb:00/00/00 ", std::nullopt},
        {"rgba:00/00/00", std::nullopt},
        {"#ff80", std::nullopt},
        {"#", std::nullopt},
        {"red", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseTerminalColor(c.text), c.color);
    }
    // In the probe's answers, between keys, and only OSC 11's.
    TerminalProbeParser parser;
    // The first colour answer ends with Esc and backslash, the second with BEL. BEL is written \a
    // because in \x07c the letter c would be taken as one more hex digit.
    parser.feed("a\x1b]10;rgb:0/0/0\x1b\\b\x1b]11;rgb:1e1e/1e1e/1e1e\ac\x1b[?62c");
    ASSERT_TRUE(parser.complete());
    EXPECT_EQ(parser.facts().background, (TerminalColor{30, 30, 30}));
    EXPECT_EQ(parser.takeTyped(), "abc");
    EXPECT_FALSE(factsOf("\x1b]11;rgb:0/0/zz\x1b\\\x1b[?62c").background);
    EXPECT_FALSE(factsOf("\x1b[?62c").background);
}

TEST(TerminalProbe, CellSizeComesFromTheKernelFirstThenFromTheAnswers) {
    TerminalFacts facts;
    facts.cellWidth = 9;
    facts.cellHeight = 18;
    // The geometry is rows, columns, then pixel width and height: 800 / 80 = 10 and 600 / 30 = 20,
    // which win over the 9 x 18 the terminal told.
    EXPECT_EQ(terminalCellSize(facts, {30, 80, 800, 600}).width, 10);
    EXPECT_EQ(terminalCellSize(facts, {30, 80, 800, 600}).height, 20);
    EXPECT_EQ(terminalCellSize(facts, {30, 80, 0, 0}).height, 18);
    TerminalFacts window;
    window.windowWidth = 960;
    window.windowHeight = 600;
    // With no kernel pixels and no told cell, the told window is divided by the grid: 960 / 80 =
    // 12.
    EXPECT_EQ(terminalCellSize(window, {30, 80, 0, 0}).width, 12);
    EXPECT_EQ(terminalCellSize({}, {30, 80, 0, 0}).height, 0);
}

TEST(TerminalProbe, AbsurdSizesCountAsNotToldAndNeverOverflow) {
    TerminalFacts huge = factsOf("\x1b[6;999999;999999t\x1b[4;999999;999999t\x1b[?62;4c");
    // The parser passes the absurd size on unchanged; the limit is applied in terminalCellSize. If
    // this failed, the first case below would no longer test large numbers.
    ASSERT_EQ(huge.cellWidth, 999999);
    // 999999 x 65535 is about 65.5 billion, too much for a 32-bit int, whereas the largest
    // accepted cell, 1024 x 65535 = 67,107,840, fits.
    const TerminalGeometry largest{65535, 65535, 0, 0};
    struct Case {
        const char* what;
        TerminalFacts facts;
        TerminalGeometry geometry;
    };
    TerminalFacts hugeCellOnly;
    hugeCellOnly.answeredFence = hugeCellOnly.sixel = true;
    hugeCellOnly.cellWidth = hugeCellOnly.cellHeight = 999999;
    TerminalFacts largestPlausibleCell = hugeCellOnly;
    largestPlausibleCell.cellWidth = largestPlausibleCell.cellHeight = 1024;
    const Case cases[] = {
        {"cell and window told huge", huge, largest},
        {"only the cell told huge", hugeCellOnly, largest},
        {"kernel pixels huge", hugeCellOnly, {2, 2, 65535, 65535}},
        {"largest cell in the largest grid", largestPlausibleCell, largest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CellSize cell = terminalCellSize(c.facts, c.geometry);
        EXPECT_LE(cell.width, 1024);
        EXPECT_LE(cell.height, 1024);
        // Under the sanitizer an overflow here ends the test.
        chooseTerminalMode(TerminalMode::automatic, false, c.facts, c.geometry);
    }
    // A cell size over the limit is dropped, not clamped to 1024, and since no window size was
    // told either, the result is 0. Sixel then has no size to go by, and cells are chosen.
    EXPECT_EQ(terminalCellSize(hugeCellOnly, {30, 80, 0, 0}).width, 0);
    EXPECT_EQ(chooseTerminalMode(TerminalMode::automatic, false, hugeCellOnly, {30, 80, 0, 0}),
              TerminalMode::cells);
    EXPECT_EQ(
        chooseTerminalMode(TerminalMode::automatic, false, largestPlausibleCell, {30, 80, 0, 0}),
        TerminalMode::sixel);
}

TEST(TerminalProbe, ChoosesKittyThenSixelWhereItFitsThenCells) {
    TerminalFacts kitty;
    kitty.answeredFence = kitty.kittyGraphics = kitty.sixel = true;
    TerminalFacts sixel;
    sixel.answeredFence = sixel.sixel = true;
    TerminalFacts smallSixel = sixel;
    smallSixel.sixelWidth = 600;
    smallSixel.sixelHeight = 400;
    TerminalFacts sixelCellsOnly = sixel;
    sixelCellsOnly.cellWidth = 10;
    sixelCellsOnly.cellHeight = 20;
    const TerminalGeometry large{40, 100, 1000, 800};
    const TerminalGeometry small{30, 80, 560, 420};
    // Cells here are 8 x 16, so 30 rows give exactly 480 pixels and a picture that high would
    // touch the last row. The next geometry adds one row of 16, 496 in all, and leaves that row
    // free.
    const TerminalGeometry exact{30, 80, 640, 480};
    const TerminalGeometry oneRowMore{31, 80, 640, 496};
    const TerminalGeometry unknown{40, 100, 0, 0};
    // The told cell has to outweigh the told window: 120 x 40 cells of one pixel are far too small
    // for a picture, although 100000 pixels would be plenty.
    TerminalFacts kittyTinyCells = kitty;  // answers that disagree: 1 x 1 cells, a huge window
    kittyTinyCells.cellWidth = kittyTinyCells.cellHeight = 1;
    kittyTinyCells.windowWidth = kittyTinyCells.windowHeight = 100000;
    struct Case {
        const char* what;
        TerminalMode requested;
        bool multiplexer;
        TerminalFacts facts;
        TerminalGeometry geometry;
        TerminalMode chosen;
    };
    // In automatic mode a multiplexer rules out graphics even when kitty answered. An explicit
    // request is taken as it is, whatever the facts, the window size or the multiplexer say. Sixel
    // needs a known size that fits, while kitty is also chosen with no pixel size at all. With
    // sixelCellsOnly the window follows from the cells: 100 x 10 by 40 x 20, or 1000 x 800.
    const std::vector<Case> cases = {
        {"kitty answered", TerminalMode::automatic, false, kitty, large, TerminalMode::kitty},
        {"kitty, enough cells but too few pixels", TerminalMode::automatic, false, kitty, small,
         TerminalMode::cells},
        {"kitty, 1 x 1 pixel cells in a 100,000 pixel window",
         TerminalMode::automatic,
         false,
         kittyTinyCells,
         {40, 120, 0, 0},
         TerminalMode::cells},
        {"kitty, too few cells and pixels: may grow",
         TerminalMode::automatic,
         false,
         kitty,
         {24, 60, 480, 384},
         TerminalMode::kitty},
        {"kitty without any pixel size", TerminalMode::automatic, false, kitty, unknown,
         TerminalMode::kitty},
        {"sixel in a large window", TerminalMode::automatic, false, sixel, large,
         TerminalMode::sixel},
        {"sixel in a small window", TerminalMode::automatic, false, sixel, small,
         TerminalMode::cells},
        {"sixel, picture would reach the last row", TerminalMode::automatic, false, sixel, exact,
         TerminalMode::cells},
        {"sixel, a row to spare", TerminalMode::automatic, false, sixel, oneRowMore,
         TerminalMode::sixel},
        {"sixel images too small", TerminalMode::automatic, false, smallSixel, large,
         TerminalMode::cells},
        {"sixel without any pixel size", TerminalMode::automatic, false, sixel, unknown,
         TerminalMode::cells},
        {"sixel, window from the cell size", TerminalMode::automatic, false, sixelCellsOnly,
         unknown, TerminalMode::sixel},
        {"no answer", TerminalMode::automatic, false, TerminalFacts{}, large, TerminalMode::cells},
        {"inside tmux", TerminalMode::automatic, true, kitty, large, TerminalMode::cells},
        {"asked for sixel", TerminalMode::sixel, true, TerminalFacts{}, small, TerminalMode::sixel},
        {"asked for cells", TerminalMode::cells, false, kitty, large, TerminalMode::cells},
        {"asked for kitty", TerminalMode::kitty, false, TerminalFacts{}, small,
         TerminalMode::kitty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chooseTerminalMode(c.requested, c.multiplexer, c.facts, c.geometry), c.chosen);
    }
}

}  // namespace
}  // namespace kitvu
