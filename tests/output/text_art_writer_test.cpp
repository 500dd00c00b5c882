/*
 * Runs the whole program on a font of five known shapes and compares the text file it leaves, byte
 * for byte, with what the typed picks and symbols should give. Helpers build the font in memory,
 * write it to the current folder and type the keys; the tests then look at the output file, the
 * folder's listing and the console. The failure tests let a write, the folder, the old file or the
 * typed name go wrong, and check the reported step and the bytes left on disk. File names are
 * relative, so a TemporaryFolder has to exist before the first file is written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "core/errors.h"
#include "core/steps.h"
#include "driver/driver.h"
#include "support/fake_host.h"
#include "support/fault_injecting_files.h"
#include "support/whole_run.h"

namespace kitvu::test {
namespace {

using Shape = std::array<const char*, 16>;

// Glyphs 200..204 are the first five of the strip at start, picked by "a" .. "e".
const Shape staircase = {
    "#...............", "##..............", "###.............", "####............",
    "#####...........", "######..........", "#######.........", "########........",
    "#########.......", "##########......", "###########.....", "############....",
    "#############...", "##############..", "###############.", "################"};
const Shape frame = {
    "################", "#..............#", "#..............#", "#..............#",
    "#..............#", "#..............#", "#..............#", "#..............#",
    "#..............#", "#..............#", "#..............#", "#..............#",
    "#..............#", "#..............#", "#..............#", "################"};
const Shape cross = {
    ".......##.......", ".......##.......", ".......##.......", ".......##.......",
    ".......##.......", ".......##.......", ".......##.......", "################",
    "################", ".......##.......", ".......##.......", ".......##.......",
    ".......##.......", ".......##.......", ".......##.......", ".......##......."};
const Shape checker = {
    "#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#", "#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#",
    "#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#", "#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#",
    "#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#", "#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#",
    "#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#", "#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#"};
// Inked in pixel column 16, the one that a fifth slot loses.
const Shape rightEdge = {
    "################", "...............#", "...............#", "...............#",
    "...............#", "...............#", "...............#", "...............#",
    "...............#", "...............#", "...............#", "...............#",
    "...............#", "...............#", "...............#", "...............#"};

// Glyph numbers count from 1 and a glyph takes 32 bytes: 16 rows from the top, two bytes a row,
// the leftmost pixel in the highest bit. Row 8 of the staircase has nine inked pixels, so for
// glyph 200 it becomes FF 80 at offset 32 * 199 + 16 = 6384. The bytes are set in place: the font
// must already be long enough, and each row string needs 16 characters.
void setGlyph(std::string& font, int glyph, const Shape& shape) {
    for (std::size_t r = 0; r < 16; ++r) {
        for (int half = 0; half < 2; ++half) {
            unsigned byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                byte = byte << 1 | (shape[r][8 * half + bit] == '#' ? 1U : 0U);
            }
            font[static_cast<std::size_t>(32 * (glyph - 1)) + 2 * r +
                 static_cast<std::size_t>(half)] = static_cast<char>(byte);
        }
    }
}

// A font file whose glyphs are blank except for the five shapes above, in face 1.
const std::string& shapeFont() {
    // Built on the first call and shared afterwards, so that a test can also compare the font file
    // on disk with it after a run.
    static const std::string font = [] {
        // 141376 bytes hold 4418 glyphs of 32 bytes. The five shapes fall into the first of the
        // two blocks, which is face 1.
        std::string made(2 * 141376, '\0');
        made.push_back('\0');  // an empty title
        setGlyph(made, 200, staircase);
        setGlyph(made, 201, frame);
        setGlyph(made, 202, cross);
        setGlyph(made, 203, checker);
        setGlyph(made, 204, rightEdge);
        return made;
    }();
    return font;
}

std::string expectedFile(const std::string& name) {
    // The data folder must be an absolute path, because the tests call this while a temporary
    // folder is the current one.
    return readFile(std::string(KITVU_TEST_DATA) + "/expected/" + name);
}

// Runs the program on the shape font; the exit code.
template <typename Machine>
int runShapes(Machine& machine, const std::string& keys) {
    // The font has to lie in the current folder, and the keys have to be queued, before the
    // program starts.
    writeFile("kitvu.fnt", shapeFont());
    machine.keyboard.typeAll(keys);
    return runProgram(machine.program);
}

std::set<std::string> filesInFolder() {
    std::set<std::string> names;
    // The iterator also yields names that begin with a dot, so a working file left behind would
    // show up in the comparison.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(TextArtFile, MatchesTheHandWrittenArtForOneFourAndFiveSlots) {
    struct Case {
        const char* name;
        std::string keys;
        const char* expected;
    };
    const Case cases[] = {
        {"one slot", "a" + esc, "one_slot.txt"},
        // Slots 2 and 3 get "*", slot 4 "#": each visit starts from the last filled slot.
        {"four slots",
         "a" + toSymbols + down + esc + "bc" + toSymbols + times(7, down) + esc + "d" + esc,
         "four_slots.txt"},
        // The sixth pick replaces the fifth.
        {"five slots", "abcdae" + esc, "five_slots.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        FakeMachine machine;
        EXPECT_EQ(runShapes(machine, c.keys), 0);
        EXPECT_EQ(readFile("TEMP.TXT"), expectedFile(c.expected));
        EXPECT_EQ(machine.console.out, "");
    }
}

TEST(TextArtFile, WritesEveryBlankAndCellAloneAndEveryLineEndInOneCall) {
    TemporaryFolder folder;
    FaultyMachine machine;
    runShapes(machine, "abcd" + esc);
    const std::size_t size = readFile("TEMP.TXT").size();
    // Line ends take 8 bytes before the 16 art lines and 2 after them. With four slots an art line
    // has 78 bytes, its end included: 10 + 16 * 78 = 1258.
    ASSERT_EQ(size, 1258u);
    // 21 line ends of two bytes, every other byte on its own: nothing is gathered up.
    EXPECT_EQ(machine.files.calls(FileCall::writeAt), static_cast<int>(size) - 21);
}

TEST(TextArtFile, AFailingDiskIsReportedAndKeepsTheOldFileAsItWas) {
    struct Case {
        const char* what;
        int error;
        int number;
    };
    for (const Case& c : {Case{"full disk", ENOSPC, 61}, Case{"device error", EIO, 57}}) {
        for (const bool oldFileThere : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (oldFileThere ? ", old file" : ", no old file"));
            TemporaryFolder folder;
            if (oldFileThere) {
                writeFile("TEMP.TXT", std::string(5000, 'X'));
            }
            // The write that fails is the 48th and last column of the second art line, so a good
            // part of the new text has gone out before the error comes.
            FaultyMachine machine;
            // 100 writes go through: 58 bytes up to the first art line's end, 47 single bytes
            // after it. The 101st fails.
            machine.files.fail(FileCall::writeAt, c.error, 100);
            // A failed write is reported on the console, but the exit code stays 0.
            EXPECT_EQ(runShapes(machine, "a" + esc), 0);
            EXPECT_NE(machine.console.out.find(formatReport(c.number, step::writeOutput)),
                      std::string::npos)
                << machine.console.out;
            if (oldFileThere) {
                EXPECT_EQ(readFile("TEMP.TXT"), std::string(5000, 'X'));
                EXPECT_EQ(filesInFolder(), (std::set<std::string>{"kitvu.fnt", "TEMP.TXT"}));
            } else {
                // Without an old file nothing may remain: neither a cut-off TEMP.TXT nor a working
                // file under another name.
                EXPECT_EQ(filesInFolder(), std::set<std::string>{"kitvu.fnt"});
            }
        }
    }
}

TEST(TextArtFile, ReplacesALongerOldFileExactly) {
    TemporaryFolder folder;
    writeFile("kitvu.fnt", shapeFont());
    // The new art has 810 bytes. Writing over the 5000 without shortening the file would leave a
    // tail of X behind it.
    writeFile("TEMP.TXT", std::string(5000, 'X'));
    FakeMachine machine;
    machine.keyboard.typeAll("a" + esc);
    EXPECT_EQ(runProgram(machine.program), 0);
    EXPECT_EQ(machine.console.out, "");
    EXPECT_EQ(readFile("TEMP.TXT"), expectedFile("one_slot.txt"));
    EXPECT_EQ(filesInFolder(), (std::set<std::string>{"kitvu.fnt", "TEMP.TXT"}));
}

TEST(TextArtFile, AWriteProtectedFolderIsAWriteProtectedDiskAndKeepsItsOldFile) {
    TemporaryFolder folder;
    // The font is written here and not through runShapes, which would try to create it after the
    // folder has been closed to new entries.
    writeFile("kitvu.fnt", shapeFont());
    writeFile("TEMP.TXT", std::string(5000, 'X'));
    ::chmod(".", 0555);
    FakeMachine machine;
    machine.keyboard.typeAll("a" + esc);
    EXPECT_EQ(runProgram(machine.program), 0);
    // Only the folder's mode was changed, not that of TEMP.TXT, and the report must name the
    // opening step: no byte of art has been written yet.
    EXPECT_NE(machine.console.out.find(formatReport(70, step::openOutput)), std::string::npos)
        << machine.console.out;
    EXPECT_NE(machine.console.out.find("Permission denied"), std::string::npos);
    ::chmod(".", 0755);
    EXPECT_EQ(readFile("TEMP.TXT"), std::string(5000, 'X'));
    EXPECT_EQ(filesInFolder(), (std::set<std::string>{"kitvu.fnt", "TEMP.TXT"}));
}

TEST(TextArtFile, NoPickLeavesEveryFileUntouched) {
    struct Case {
        const char* name;
        std::string keys;
    };
    // Two picks and two F1 leave no slot filled, which has to count as no pick at all. A new name
    // alone must not create NEW.TXT either.
    const Case cases[] = {
        {"Esc first", esc},
        {"picks removed again", "ab" + f1 + f1 + esc},
        {"renamed without a pick", toName + "NEW.TXT\r" + esc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        writeFile("TEMP.TXT", "old text");
        FakeMachine machine;
        EXPECT_EQ(runShapes(machine, c.keys), 0);
        EXPECT_EQ(readFile("TEMP.TXT"), "old text");
        EXPECT_EQ(filesInFolder(), (std::set<std::string>{"kitvu.fnt", "TEMP.TXT"}));
    }
}

TEST(TextArtFile, WritesSymbolCodeThirteenRawInsideTheLine) {
    TemporaryFolder folder;
    FakeMachine machine;
    // 30 steps down from "+" (43) reach carriage return.
    runShapes(machine, toSymbols + times(30, down) + esc + "a" + esc);
    const std::string art = readFile("TEMP.TXT");
    // The same size as with a printable symbol, 8 + 16 * 50 + 2: the carriage return stays one
    // byte and gets no line feed added.
    ASSERT_EQ(art.size(), 810u);
    // The third art line is row 2 of the staircase, with three inked pixels. A line is 32 spaces,
    // 16 columns and the two-byte line end.
    const std::size_t thirdLine = 8 + 2 * 50;
    EXPECT_EQ(art.substr(thirdLine, 50),
              std::string(32, ' ') + "\r\r\r" + std::string(13, ' ') + "\r\n");
}

TEST(TextArtFile, WritesTheSymbolASlotHasAtTheEndNotTheOneOnScreen) {
    TemporaryFolder folder;
    FakeMachine machine;
    // With five slots filled the new symbol goes to slot 5 alone, and its picture stays.
    runShapes(machine, "abcde" + toSymbols + down + esc + esc);
    const std::string art = readFile("TEMP.TXT");
    // Five slots give 79 columns, one less than 5 * 16. With its end a line has 81 bytes, and 10 +
    // 16 * 81 = 1306.
    ASSERT_EQ(art.size(), 1306u);
    // This is the top row of all five shapes side by side. The last one has 16 inked pixels but
    // only 15 stars, since its right column is lost.
    EXPECT_EQ(art.substr(8, 81),
              "+               ++++++++++++++++       ++       + + + + + + + + "
              "***************\r\n");
    EXPECT_EQ(machine.program.screen.cellCode(5, 65), '+');
}

TEST(SaveOutput, NamesThatCannotBeOpenedEndWithTheirReport) {
    struct Case {
        const char* name;
        std::string typed;
        std::int16_t error;
    };
    const Case cases[] = {
        {"pattern", "TEMP?.TXT", 64},
        {"semicolon", "A;B.TXT", 64},
        {"missing folder", "NOWHERE/ART.TXT", 76},
        {"device", "LPT1:", 68},
        {"the font file", "kitvu.fnt", 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        FakeMachine machine;
        // The return key ends the name and the Esc ends the program, which is when the output is
        // opened and the name is refused.
        EXPECT_EQ(runShapes(machine, "a" + toName + c.typed + "\r" + esc), 0);
        EXPECT_NE(machine.console.out.find(formatReport(c.error, step::openOutput)),
                  std::string::npos)
            << machine.console.out;
        EXPECT_EQ(filesInFolder(), std::set<std::string>{"kitvu.fnt"});
        // The name of the font is a file that exists and could be opened, so its bytes are checked
        // too: opening it for output would have emptied it.
        EXPECT_EQ(readFile("kitvu.fnt"), shapeFont());
    }
}

TEST(SaveOutput, AReadOnlyOldFileKeepsItsBytesAndReportsTheFirstWrite) {
    TemporaryFolder folder;
    writeFile("TEMP.TXT", "old text");
    ::chmod("TEMP.TXT", 0444);
    FakeMachine machine;
    // The folder still takes new entries, so a fresh file could be put in place of the read-only
    // one. The old bytes must survive all the same, and here the report names the writing step,
    // not the opening one.
    EXPECT_EQ(runShapes(machine, "a" + esc), 0);
    EXPECT_NE(machine.console.out.find(formatReport(75, step::writeOutput)), std::string::npos)
        << machine.console.out;
    EXPECT_NE(machine.console.out.find("Path/File access error"), std::string::npos);
    EXPECT_EQ(readFile("TEMP.TXT"), "old text");
}

}  // namespace
}  // namespace kitvu::test
