// The program as a user runs it: a process in a folder, keys from a script or from redirected
// standard input, the report on standard output.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_host.h"
#include "support/png_read.h"
#include "support/run_process.h"

namespace kitvu::test {
namespace {

void copyRealFont() {
    std::filesystem::copy_file(std::string(KITVU_BUILD_DIR) + "/kitvu.fnt", "kitvu.fnt");
}

TEST(ProgramBinary, EscInAnEmptyFolderLeavesAnEmptyFontFileAndAScreenshot) {
    TemporaryFolder folder;
    const ProcessResult run = runKitvu({"--display=none", "--keys=<Esc>", "--screenshot=s.png"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    ASSERT_TRUE(fileExists("kitvu.fnt"));
    EXPECT_EQ(std::filesystem::file_size("kitvu.fnt"), 0u);
    EXPECT_FALSE(fileExists("TEMP.TXT"));
    const auto shot = readBitmapPng("s.png");
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 480);
}

TEST(ProgramBinary, AScreenshotThatCannotBeWrittenIsAFailure) {
    TemporaryFolder folder;
    const ProcessResult run =
        runKitvu({"--display=none", "--keys=<Esc>", "--screenshot=no/such/folder/s.png"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write the screenshot"), std::string::npos);
}

TEST(ProgramBinary, AChosenDisplayThatCannotStartFailsAtTheModeSet) {
    TemporaryFolder folder;
    for (const char* display : {"--display=terminal", "--display=window"}) {
        SCOPED_TRACE(display);
        const ProcessResult run = runProcess(
            {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", KITVU_PROGRAM, display});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out.rfind("\r\nIllegal function call in line 70 of module KITVU", 0), 0u)
            << run.out;
        EXPECT_FALSE(fileExists("kitvu.fnt"));
    }
}

TEST(ProgramBinary, UsageErrorsEndWithCodeTwoBeforeAnythingIsTouched) {
    TemporaryFolder folder;
    for (const char* argument : {"--bogus", "--keys=<Nope>", "--display=tv"}) {
        SCOPED_TRACE(argument);
        const ProcessResult run = runKitvu({argument});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("kitvu: "), std::string::npos);
        EXPECT_NE(run.err.find("--help"), std::string::npos);
        EXPECT_FALSE(fileExists("kitvu.fnt"));
    }
}

TEST(ProgramBinary, HelpAndVersionAnswerOnStandardOutput) {
    TemporaryFolder folder;
    const ProcessResult help = runKitvu({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: kitvu"), std::string::npos);
    const ProcessResult version = runKitvu({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("kitvu ", 0), 0u);
    EXPECT_FALSE(fileExists("kitvu.fnt"));
}

TEST(ProgramBinary, RedirectedInputGivesOneKeyPerByte) {
    TemporaryFolder folder;
    copyRealFont();
    const ProcessResult run = runKitvu({"--display=none"}, "a\x1b");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(readFile("TEMP.TXT").size(), 810u);
}

TEST(ProgramBinary, RedirectedInputThatRunsOutEndsWithoutWriting) {
    TemporaryFolder folder;
    copyRealFont();
    const ProcessResult run = runKitvu({"--display=none"}, "abc");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(fileExists("TEMP.TXT"));
    const ProcessResult script = runKitvu({"--display=none", "--keys=abc"});
    EXPECT_EQ(script.exitCode, 0);
    EXPECT_FALSE(fileExists("TEMP.TXT"));
}

TEST(ProgramBinary, AReportGoesToRedirectedOutputWithoutTheKeyWait) {
    TemporaryFolder folder;
    copyRealFont();
    // Space three times leads to the name entry; the name holds "?".
    const ProcessResult run = runKitvu({"--display=none", "--keys=a   A?<Enter><Esc>"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("\r\nBad file name in line ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find(" of module KITVU    at address "), std::string::npos);
    EXPECT_EQ(run.out.find("Hit any key"), std::string::npos);
    EXPECT_EQ(run.out.substr(run.out.size() - 2), "\r\n");
    EXPECT_FALSE(fileExists("A?"));
}

}  // namespace
}  // namespace kitvu::test
