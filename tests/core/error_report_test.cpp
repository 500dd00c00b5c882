// The error report, the "Hit any key" wait and the common end of the program.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/file_access.h"
#include "driver/driver.h"
#include "support/fake_host.h"

namespace kitvu::test {
namespace {

// A name-entry visit that types `name`, then one pick and Esc: the output phase then fails on
// the open when the name is bad.
std::string keysNaming(const std::string& name) {
    return "   " + name + "\ra\x1b";
}

// The characters written into the first `length` cells of a text row.
std::string rowText(const DisplaySurface& surface, int row, int length) {
    // Columns count from 1. A cell without a code becomes '?', so the text has exactly `length`
    // characters and stays aligned with the row.
    std::string text;
    for (int column = 1; column <= length; ++column) {
        const int code = surface.cellCode(row, column);
        text.push_back(code == DisplaySurface::noCode ? '?' : static_cast<char>(code));
    }
    return text;
}

TEST(ErrorReport, ReadsByteForByteWithTheLocationSuffix) {
    EXPECT_EQ(formatReport(64, 132),
              "\r\nBad file name in line 132 of module KITVU    at address 2B4F:084A\r\n");
    EXPECT_EQ(formatReport(5, 0),
              "\r\nIllegal function call in No line number in module KITVU    at address "
              "2B4F:000A\r\n");
}

TEST(ErrorReport, EveryNumberHasItsTextOrIsUnprintable) {
    // Besides the known numbers, the table holds 0, 1, 54 and 255, which have no text of their own
    // and must fall back to the common one.
    const struct {
        std::int16_t number;
        const char* text;
    } cases[] = {
        {5, "Illegal function call"}, {52, "Bad file name or number"}, {53, "File not found"},
        {55, "File already open"},    {57, "Device I/O error"},        {61, "Disk full"},
        {63, "Bad record number"},    {64, "Bad file name"},           {67, "Too many files"},
        {68, "Device unavailable"},   {70, "Permission denied"},       {71, "Disk not ready"},
        {72, "Disk-media error"},     {75, "Path/File access error"},  {76, "Path not found"},
        {0, "Unprintable error"},     {1, "Unprintable error"},        {54, "Unprintable error"},
        {255, "Unprintable error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(errorMessage(c.number), c.text);
    }
}

TEST(ErrorReport, TheSameFailureAlwaysReadsTheSame) {
    std::string reports[2];
    // Each round gets a fresh folder and machine, so the two reports can differ only if the
    // program itself behaves differently. Redirected output also keeps the key wait out of the
    // run.
    for (std::string& report : reports) {
        TemporaryFolder folder;
        FakeMachine machine;
        machine.console.stdoutRedirected = true;
        machine.keyboard.typeAll(keysNaming("LPT1:"));
        EXPECT_EQ(runProgram(machine.program), 0);
        report = machine.console.out;
    }
    EXPECT_EQ(reports[0], reports[1]);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(reports[0].rfind("\r\nDevice unavailable in line ", 0), 0u) << reports[0];
}

TEST(EndProgram, AfterAnErrorOnTheConsoleItWaitsForAKeyThenRestores) {
    TemporaryFolder folder;
    FakeMachine machine;
    machine.keyboard.typeAll(keysNaming("no/such/folder/A.TXT"));
    machine.keyboard.endWhenEmpty = false;
    machine.keyboard.type("x", machine.clock.now + 50.0);  // the key that ends the wait
    EXPECT_EQ(runProgram(machine.program), 0);
    const std::string& out = machine.console.out;
    EXPECT_EQ(out.rfind("\r\nPath not found in line ", 0), 0u) << out;
    const std::string tail = "\r\nHit any key to return to system\r\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // The wait has to take the key out of the queue, not merely notice the time passing.
    EXPECT_EQ(machine.keyboard.pending(), 0u);
    // The program may not end before the key due 50 after the start has arrived. The bound of
    // 36050 supposes a clock that starts at 36000, so it must change if the fake clock's start
    // does.
    EXPECT_GE(machine.clock.now, 36050.0);
    EXPECT_EQ(machine.presenter.restores, 1);
    EXPECT_TRUE(machine.program.files.empty());
}

TEST(EndProgram, KeysThatComeDuringTheReportsPauseAreNoAnswer) {
    TemporaryFolder folder;
    FakeMachine machine;
    machine.keyboard.typeAll(keysNaming("no/such/folder/A.TXT"));
    machine.keyboard.endWhenEmpty = false;
    // 0.02 falls inside the pause of 0.05 checked below, so this key must be thrown away. If it
    // ended the wait, "x" would stay in the queue and the clock would not reach 36050.
    machine.keyboard.type("y", machine.clock.now + 0.02);  // still coming from the failure
    machine.keyboard.type("x", machine.clock.now + 50.0);
    EXPECT_EQ(runProgram(machine.program), 0);
    EXPECT_DOUBLE_EQ(machine.clock.paused, 0.05);
    EXPECT_EQ(machine.keyboard.pending(), 0u);
    EXPECT_GE(machine.clock.now, 36050.0);
}

TEST(EndProgram, RedirectedStreamsSkipTheKeyWait) {
    // Redirects one stream at a time, because either one alone must be enough to drop the prompt
    // and the wait.
    for (int redirected = 0; redirected < 2; ++redirected) {
        SCOPED_TRACE(redirected == 0 ? "input" : "output");
        TemporaryFolder folder;
        FakeMachine machine;
        machine.console.stdinRedirected = redirected == 0;
        machine.console.stdoutRedirected = redirected == 1;
        machine.keyboard.typeAll(keysNaming("A?.TXT"));
        machine.keyboard.endWhenEmpty = false;
        machine.keyboard.type("x", machine.clock.now + 50.0);
        EXPECT_EQ(runProgram(machine.program), 0);
        EXPECT_EQ(machine.console.out.find("Hit any key"), std::string::npos);
        // The "x" still in the queue shows that nothing waited for it.
        EXPECT_EQ(machine.keyboard.pending(), 1u);
    }
}

TEST(EndProgram, ANormalEndHasNoPromptAndRestoresOnce) {
    TemporaryFolder folder;
    FakeMachine machine;
    // Esc alone ends the program without an error, so no report is due and the output stays empty.
    machine.keyboard.typeAll("\x1b");
    EXPECT_EQ(runProgram(machine.program), 0);
    EXPECT_EQ(machine.console.out, "");
    EXPECT_EQ(machine.presenter.restores, 1);
    EXPECT_TRUE(machine.program.files.empty());
}

TEST(EndProgram, OnAConsoleDisplayTheReportIsDrawnThenWrittenToStandardError) {
    TemporaryFolder folder;
    FakeMachine machine;
    machine.presenter.console = true;
    machine.keyboard.typeAll(keysNaming("A;B"));
    bool sawReportOnSurface = false;
    // The surface is looked at through this hook while the program is ending. All rows are
    // searched, so the test does not depend on where the report is drawn; 13 is the length of "Bad
    // file name". Once a row matches, the flag stays set.
    machine.host.atEnd = [&](const DisplaySurface& surface) {
        for (int row = 1; row <= DisplaySurface::rows; ++row) {
            sawReportOnSurface = sawReportOnSurface || rowText(surface, row, 13) == "Bad file name";
        }
    };
    EXPECT_EQ(runProgram(machine.program), 0);
    EXPECT_TRUE(sawReportOnSurface);
    EXPECT_EQ(machine.console.out.find("Bad file name"), std::string::npos);
    // With a console display the report belongs on standard error alone, and neither stream
    // carries the prompt.
    EXPECT_EQ(machine.console.err.rfind("\r\nBad file name in line ", 0), 0u)
        << machine.console.err;
    EXPECT_EQ(machine.console.err.find("Hit any key"), std::string::npos);
}

TEST(EndProgram, APresenterThatCannotStartIsReportedAtTheModeSetBeforeAnythingIsDrawn) {
    TemporaryFolder folder;
    FakeMachine machine;
    // The presenter is marked as a console one, as in the test above, yet the report is expected
    // on standard output, because the presenter did not start.
    machine.presenter.canStart = false;
    machine.presenter.console = true;
    machine.console.stdoutRedirected = true;
    machine.keyboard.typeAll("\x1b");
    EXPECT_EQ(runProgram(machine.program), 0);
    EXPECT_EQ(machine.console.out.rfind("\r\nIllegal function call in line 70 of module KITVU", 0),
              0u)
        << machine.console.out;
    // No presented frame and no font file on disk together show that the program stopped at the
    // mode set, before it drew or opened anything.
    EXPECT_EQ(machine.presenter.presents, 0);
    EXPECT_FALSE(fileExists("kitvu.fnt"));
}

}  // namespace
}  // namespace kitvu::test
