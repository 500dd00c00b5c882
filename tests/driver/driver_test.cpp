// The driver's start values and its phases.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include "driver/driver.h"

#include "font/glyph_characters.h"
#include "support/fake_host.h"
#include "support/whole_run.h"

namespace kitvu::test {
namespace {

TEST(Driver, SetsTheStartValuesAndTheSectionTable) {
    TemporaryFolder folder;
    FakeMachine machine;
    // Esc as the only key ends the run at once, so the state afterwards still holds the start
    // values.
    machine.keyboard.typeAll("\x1b");
    EXPECT_EQ(runProgram(machine.program), 0);
    const ProgramState& s = machine.program.state;
    EXPECT_EQ(s.fontName, "kitvu.fnt");
    EXPECT_EQ(s.outputName, "TEMP.TXT");
    EXPECT_EQ(s.glyphSize, 16);
    EXPECT_EQ(s.glyphImage[1], 16);
    EXPECT_EQ(s.glyphImage[2], 16);
    const std::int16_t sections[27] = {0,    659,  695,  878,  1112, 1296, 1318, 1443, 1598,
                                       1779, 1779, 2074, 2174, 2422, 2573, 2654, 2662, 2784,
                                       2941, 3000, 3286, 3442, 3442, 3442, 3562, 3785, 4091};
    // Letters count from 1, and entry 0 of the expected table only fills the place before them.
    for (int letter = 1; letter <= 26; ++letter) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(s.sectionTable[letter], sections[letter]);
    }
    for (int k = 0; k <= 5; ++k) {
        // 43 is the character code of '+'.
        EXPECT_EQ(s.slotSymbol[k], 43);
    }
    EXPECT_EQ(s.stripCursor, 239);
    EXPECT_EQ(s.faceOffset, 0);
}

TEST(Driver, EntryZeroOfTheSymbolsStaysPlusWhateverTheUserChooses) {
    TemporaryFolder folder;
    FakeMachine machine;
    // Space twice reaches the symbol selector; Up three times, then back; pick; Esc.
    machine.keyboard.typeAll(std::string("  ") + std::string("\0H\0H\0H", 6) + "\x1b" + "a\x1b");
    EXPECT_EQ(runProgram(machine.program), 0);
    EXPECT_EQ(machine.program.state.slotSymbol[0], 43);
    // Three Up keys raise the symbol from 43 to 46, while entry 0 above keeps its 43.
    EXPECT_EQ(machine.program.state.slotSymbol[1], 46);
}

TEST(Driver, InputThatRunsOutEndsTheProgramWithoutWritingTheOutput) {
    TemporaryFolder folder;
    FakeMachine machine;
    // There is no Esc after the three picks. The run must still end normally, keep the picks in
    // its state, close its files and restore the screen exactly once.
    machine.keyboard.typeAll("abc");
    EXPECT_EQ(runProgram(machine.program), 0);
    EXPECT_EQ(machine.program.state.slotCount, 3);
    EXPECT_FALSE(fileExists("TEMP.TXT"));
    EXPECT_TRUE(machine.program.files.empty());
    EXPECT_EQ(machine.presenter.restores, 1);
}

TEST(Driver, AFontFoundElsewhereIsReadThereAndNothingIsMadeInTheCurrentFolder) {
    TemporaryFolder folder;
    FakeMachine machine;
    ::mkdir("installed", 0755);
    // The font exists only in the subfolder and is then made read-only, so the program has to find
    // it through fontElsewhere and can manage with reading alone.
    writeFile("installed/kitvu.fnt", patternFont());
    ::chmod("installed/kitvu.fnt", 0444);
    machine.program.fontElsewhere = folder.path() + "/installed/kitvu.fnt";
    machine.keyboard.typeAll("a" + esc);

    EXPECT_EQ(runProgram(machine.program), 0);
    EXPECT_EQ(machine.program.currentError, 0);
    EXPECT_FALSE(fileExists("kitvu.fnt"));
    // The pick shows the glyph of the font that was found, not a blank one.
    EXPECT_NE(readFile("TEMP.TXT").find('+'), std::string::npos);
    EXPECT_EQ(readFile("installed/kitvu.fnt"), patternFont());
}

}  // namespace
}  // namespace kitvu::test

namespace kitvu::test {
namespace {

TEST(Driver, TheShellIsToldWhatHappenedOnlyWhenTheScreenWasAWindowOrATerminal) {
    // The first case with a NUL needs its length of 4 for the same reason as other function keys.
    // There F1 follows one pick, and the run ends as if nothing had been picked.
    const struct {
        std::string keys;
        bool onScreen;
        const char* told;
    } cases[] = {
        {"abc\x1b", true, "kitvu: wrote TEMP.TXT (1,194 bytes)\n"},
        {"a\x1b", true, "kitvu: wrote TEMP.TXT (810 bytes)\n"},
        {std::string("a\0;\x1b", 4), true, "kitvu: nothing picked; no file written\n"},  // F1
        {"\x1b", true, "kitvu: nothing picked; no file written\n"},
        {"ab", true, "kitvu: the keys ended; no file written\n"},
        {"abc\x1b", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TemporaryFolder folder;
        FakeMachine machine;
        machine.presenter.console = c.onScreen;
        machine.keyboard.typeAll(c.keys);
        EXPECT_EQ(runProgram(machine.program), 0);
        EXPECT_EQ(machine.console.err, c.told);
        // The message goes to the error stream in every case, so standard output stays empty.
        EXPECT_EQ(machine.console.out, "");
    }
}

TEST(Driver, TheShellGetsTheNameAsTypedAndAfterAnErrorOnlyTheReportsCopy) {
    TemporaryFolder folder;
    FakeMachine machine;
    machine.presenter.console = true;
    // The spaces and the typed name follow two picks, and the carriage return ends the name. The
    // message must then show this name in place of TEMP.TXT.
    machine.keyboard.typeAll("ab   art.txt\r\x1b");
    EXPECT_EQ(runProgram(machine.program), 0);
    EXPECT_EQ(machine.console.err, "kitvu: wrote art.txt (1,066 bytes)\n");

    FakeMachine failing;
    failing.presenter.console = true;
    failing.keyboard.typeAll("a   no/such/folder/x\r\x1b");
    // The failed write is told through the error report, not the return value, which is 0 here
    // too. The report must stand alone, without a "kitvu: " line beside it.
    EXPECT_EQ(runProgram(failing.program), 0);
    EXPECT_EQ(failing.console.err.find("kitvu: "), std::string::npos) << failing.console.err;
    EXPECT_NE(failing.console.err.find("Path not found"), std::string::npos) << failing.console.err;
}

}  // namespace
}  // namespace kitvu::test

namespace kitvu::test {
namespace {

// The slot's 16 x 16 canvas cells as the 32 bytes of a glyph record.
std::string slotBytes(const Program& p, int slot) {
    std::string bytes;
    for (int r = 1; r <= 16; ++r) {
        for (int half = 0; half < 2; ++half) {
            unsigned char byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                // Canvas columns and rows count from 1, and each slot takes 16 columns. The first
                // bit of the right half of slot 2 is at 16 + 8 + 0 + 1 = 25.
                const auto c = static_cast<std::size_t>(16 * (slot - 1) + 8 * half + bit + 1);
                // Bits go in from the left, so the leftmost cell ends as the top bit, as in the
                // font's records. Any value other than 0 counts as ink.
                byte = static_cast<unsigned char>(
                    byte << 1 | (p.state.canvas[c][static_cast<std::size_t>(r)] != 0));
            }
            bytes += static_cast<char>(byte);
        }
    }
    return bytes;
}

TEST(Driver, TheReadmeExamplePicksZhongAndGuoFromTheBuiltFont) {
    TemporaryFolder folder;
    std::filesystem::copy_file(std::string(KITVU_BUILD_DIR) + "/kitvu.fnt", "kitvu.fnt");
    std::ifstream in("kitvu.fnt", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FakeMachine machine;
    // <C-z><Right><Right><Right><Right>F<C-g><Right><Right><Right>I<Esc>
    const std::string right("\0M", 2);
    machine.keyboard.typeAll("\x1a" + right + right + right + right + "F" + "\x07" + right + right +
                             right + "I" + "\x1b");
    EXPECT_EQ(runProgram(machine.program), 0);
    // The loop below reads slots 1 and 2, so the test stops here if the keys did not pick exactly
    // two.
    ASSERT_EQ(machine.program.state.slotCount, 2);
    const std::u32string wanted = U"\u4E2D\u56FD";
    for (int slot = 1; slot <= 2; ++slot) {
        SCOPED_TRACE(slot);
        const auto glyph = glyphForCharacter(0, wanted[static_cast<std::size_t>(slot - 1)]);
        // The value is used in the next check, so a character without a glyph has to stop the test
        // first.
        ASSERT_TRUE(glyph.has_value());
        // Glyph numbers count from 1 and a record is 32 bytes, so glyph 1 starts at byte 0 and
        // glyph 2 at byte 32.
        EXPECT_EQ(slotBytes(machine.program, slot),
                  font.substr(static_cast<std::size_t>(32 * (*glyph - 1)), 32));
    }
    EXPECT_TRUE(fileExists("TEMP.TXT"));
}

}  // namespace
}  // namespace kitvu::test
