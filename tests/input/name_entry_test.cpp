/*
 * Types names at the output name prompt and checks the name kept in the state, the cells shown for
 * it and the bells rung. The stored name and the screen are checked separately because they can
 * differ: old characters may stay visible without belonging to the new name.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/driver.h"
#include "support/fake_host.h"
#include "support/whole_run.h"

namespace kitvu::test {
namespace {

// The codes shown in row `row` from column `first` on.
std::string shownAt(const DisplaySurface& screen, int row, int first, int count) {
    // Stays within one row, so wrapped text has to be read from the next row separately.
    std::string shown;
    for (int column = first; column < first + count; ++column) {
        shown += static_cast<char>(screen.cellCode(row, column));
    }
    return shown;
}

TEST(NameEntry, AcceptsFullStopToSmallZAndRingsForEverythingElse) {
    struct Case {
        const char* name;
        std::string typed;
        const char* outputName;
        int beeps;
    };
    // Codes 46 to 122 are accepted; minus (45) and the opening brace (123) lie just outside. If no
    // character is accepted the name stays TEMP.TXT, and an arrow key rings once although it is
    // two bytes.
    const Case cases[] = {
        {"enter at once", "\r", "TEMP.TXT", 0},
        {"esc at once", esc, "TEMP.TXT", 0},
        {"five characters", "ABCDE\r", "ABCDE", 0},
        {"ended by space", "x.y ", "x.y", 0},
        {"drive and folders", "C:\\ART/x.txt\r", "C:\\ART/x.txt", 0},
        {"every mark from 46 to 122", "./09:;<=>?@AZ[\\]^_`az\r", "./09:;<=>?@AZ[\\]^_`az", 0},
        {"minus", "-\r", "TEMP.TXT", 1},
        {"opening brace", "{\r", "TEMP.TXT", 1},
        {"backspace does not delete", "ab\bc\r", "abc", 1},
        {"left arrow", left + "\r", "TEMP.TXT", 1},
        {"tilde, del and code 200", "~\x7f\xc8\r", "TEMP.TXT", 3},
        {"tab", "\t\r", "TEMP.TXT", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        FakeMachine machine;
        runKeys(machine, toName + c.typed + esc);
        EXPECT_EQ(machine.program.state.outputName, c.outputName);
        EXPECT_EQ(machine.bell.beeps, c.beeps);
    }
}

TEST(NameEntry, ShowsTheNameFromColumn64OverEightBlanks) {
    TemporaryFolder folder;
    FakeMachine machine;
    runKeys(machine, toName + "ABCDE\r" + esc);
    EXPECT_EQ(shownAt(machine.program.screen, 25, 64, 8), "ABCDE   ");
}

TEST(NameEntry, EnterAtOnceLeavesTheShownNameAlone) {
    TemporaryFolder folder;
    FakeMachine machine;
    runKeys(machine, toName + "\r" + esc);
    // The eight cells must not be left blank when no name is typed.
    EXPECT_EQ(shownAt(machine.program.screen, 25, 64, 8), "temp.txt");
}

TEST(NameEntry, ASecondVisitStartsANewNameOverTheFirstEightCellsOnly) {
    TemporaryFolder folder;
    FakeMachine machine;
    runKeys(machine, toName + "LONGNAME12345\r" + toName + "x" + esc + esc);
    EXPECT_EQ(machine.program.state.outputName, "x");
    // The new name blanks columns 64 to 71 only, so "12345" from the longer name survives in 72 to
    // 76.
    EXPECT_EQ(shownAt(machine.program.screen, 25, 64, 13), "x       12345");
}

TEST(NameEntry, TheEighteenthCharacterWrapsToTheNextRow) {
    TemporaryFolder folder;
    FakeMachine machine;
    runKeys(machine, toName + "ABCDEFGHIJKLMNOPQR\r" + esc);
    // Columns 64 to 80 hold 17 characters.
    EXPECT_EQ(shownAt(machine.program.screen, 25, 64, 17), "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(machine.program.screen.cellCode(26, 1), 'R');
    EXPECT_EQ(machine.program.state.outputName, "ABCDEFGHIJKLMNOPQR");
}

}  // namespace
}  // namespace kitvu::test
