#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "core/file_access.h"
#include "driver/driver.h"
#include "support/fake_host.h"
#include "support/fault_injecting_files.h"
#include "support/memory_files.h"
#include "support/whole_run.h"

namespace kitvu::test {
namespace {

const std::string oldArt(5000, 'X');
constexpr int newLength = 810;

std::set<std::string> filesInFolder() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Replaces OLD.TXT with `newLength` bytes, one write each, and commits; the error raised.
int replaceOld(Program& p) {
    return errorOf([&] {
        openReplacement(p, "OLD.TXT", 2);
        for (int i = 0; i < newLength; ++i) {
            writeByte(p, 2, 'n');
        }
        commitReplacement(p, 2);
    });
}

TEST(FileReplacement, ANewFileTakesThePlaceOfTheOldOnlyWhenWhole) {
    TemporaryFolder folder;
    FaultyMachine machine;
    writeFile("OLD.TXT", oldArt);
    ASSERT_EQ(::link("OLD.TXT", "OTHER-LINK"), 0);

    openReplacement(machine.program, "OLD.TXT", 2);
    writeByte(machine.program, 2, 'n');
    EXPECT_EQ(readFile("OLD.TXT"), oldArt);  // nothing of the new file shows yet
    for (int i = 1; i < newLength; ++i) {
        writeByte(machine.program, 2, 'n');
    }
    commitReplacement(machine.program, 2);

    EXPECT_EQ(readFile("OLD.TXT"), std::string(newLength, 'n'));
    // Another name of the old file keeps the old bytes: the file was replaced, not rewritten.
    EXPECT_EQ(readFile("OTHER-LINK"), oldArt);
    EXPECT_EQ(filesInFolder(), (std::set<std::string>{"OLD.TXT", "OTHER-LINK"}));
    EXPECT_TRUE(machine.program.files.empty());
    EXPECT_EQ(machine.files.calls(FileCall::unlink), 0);
}

TEST(FileReplacement, AFailingDiskKeepsTheOldFileByteForByteAndLeavesNoPartialFile) {
    struct Case {
        const char* what;
        FileCall call;
        int error;  // 0: a short write
        int after;
        int number;
    };
    const Case cases[] = {
        {"full at the first write", FileCall::writeAt, ENOSPC, 0, 61},
        {"full after 100 bytes", FileCall::writeAt, ENOSPC, 100, 61},
        {"full at the last byte", FileCall::writeAt, ENOSPC, newLength - 1, 61},
        {"over quota", FileCall::writeAt, EDQUOT, 500, 61},
        {"a short write", FileCall::writeAt, 0, 300, 61},
        {"broken at the first write", FileCall::writeAt, EIO, 0, 57},
        {"broken after 100 bytes", FileCall::writeAt, EIO, 100, 57},
        {"broken at the last byte", FileCall::writeAt, EIO, newLength - 1, 57},
        {"full only when the bytes reach the disk", FileCall::sync, ENOSPC, 0, 61},
        {"broken only when the bytes reach the disk", FileCall::sync, EIO, 0, 57},
        {"broken at the close", FileCall::close, EIO, 0, 57},
        {"a refused rename", FileCall::rename, EACCES, 0, 75},
        {"a rename on a disk made read-only meanwhile", FileCall::rename, EROFS, 0, 70},
        {"no room for the new file", FileCall::create, ENOSPC, 0, 67},
        {"a broken create", FileCall::create, EIO, 0, 57},
    };
    for (const bool oldFileThere : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (oldFileThere ? ", old file" : ", no old file"));
            TemporaryFolder folder;
            FaultyMachine machine;
            if (oldFileThere) {
                writeFile("OLD.TXT", oldArt);
                ASSERT_EQ(::link("OLD.TXT", "OTHER-LINK"), 0);
            }
            if (c.error == 0) {
                machine.files.shortWrite(0, c.after);
            } else {
                machine.files.fail(c.call, c.error, c.after);
            }

            EXPECT_EQ(replaceOld(machine.program), c.number);
            closeAllFiles(machine.program);

            if (oldFileThere) {
                EXPECT_EQ(readFile("OLD.TXT"), oldArt);
                EXPECT_EQ(readFile("OTHER-LINK"), oldArt);
                EXPECT_EQ(filesInFolder(), (std::set<std::string>{"OLD.TXT", "OTHER-LINK"}));
            } else {
                EXPECT_EQ(filesInFolder(), std::set<std::string>{});
            }
        }
    }
}

TEST(FileReplacement, ClosingWithoutCommittingRemovesTheNewFile) {
    TemporaryFolder folder;
    FaultyMachine machine;
    writeFile("OLD.TXT", oldArt);
    openReplacement(machine.program, "OLD.TXT", 2);
    writeByte(machine.program, 2, 'n');

    closeAllFiles(machine.program);

    EXPECT_EQ(readFile("OLD.TXT"), oldArt);
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"OLD.TXT"});
}

TEST(FileReplacement, ALinkPlantedAtTheNewFilesNameIsNeverWrittenThrough) {
    TemporaryFolder folder;
    FaultyMachine machine;
    writeFile("TARGET", "precious");
    writeFile("OLD.TXT", oldArt);
    // Whoever guesses the names of the new file finds each one taken, but writes nothing.
    ASSERT_EQ(::symlink("TARGET", ".OLD.TXT.kitvu1"), 0);
    ASSERT_EQ(::symlink("MISSING", ".OLD.TXT.kitvu2"), 0);

    EXPECT_EQ(replaceOld(machine.program), 0);

    EXPECT_EQ(readFile("TARGET"), "precious");
    EXPECT_FALSE(fileExists("MISSING"));
    EXPECT_EQ(readFile("OLD.TXT"), std::string(newLength, 'n'));
}

TEST(FileReplacement, AnOldNameThatIsALinkIsReplacedAndItsTargetKept) {
    TemporaryFolder folder;
    FaultyMachine machine;
    writeFile("TARGET", "precious");
    ASSERT_EQ(::symlink("TARGET", "OLD.TXT"), 0);

    EXPECT_EQ(replaceOld(machine.program), 0);

    EXPECT_EQ(readFile("TARGET"), "precious");
    EXPECT_EQ(readFile("OLD.TXT"), std::string(newLength, 'n'));
}

TEST(FileReplacement, EveryNameForTheNewFileTakenIsTooManyFiles) {
    TemporaryFolder folder;
    FaultyMachine machine;
    writeFile("OLD.TXT", oldArt);
    machine.files.fail(FileCall::create, EEXIST, 0, FaultInjectingFiles::always);

    EXPECT_EQ(replaceOld(machine.program), 67);
    EXPECT_EQ(machine.files.calls(FileCall::create), 100);
    EXPECT_EQ(readFile("OLD.TXT"), oldArt);
}

TEST(FileReplacement, AWriteProtectedFolderKeepsItsWritableOldFile) {
    TemporaryFolder folder;
    FaultyMachine machine;
    writeFile("OLD.TXT", oldArt);
    ::chmod(".", 0555);

    EXPECT_EQ(errorOf([&] { openReplacement(machine.program, "OLD.TXT", 2); }), 70);

    ::chmod(".", 0755);
    EXPECT_TRUE(machine.program.files.empty());
    EXPECT_EQ(readFile("OLD.TXT"), oldArt);
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"OLD.TXT"});
}

TEST(FileReplacement, AReadOnlyOldFileIsOpenedForReadingAndRefusesTheFirstWrite) {
    TemporaryFolder folder;
    FaultyMachine machine;
    writeFile("OLD.TXT", oldArt);
    ::chmod("OLD.TXT", 0444);

    openReplacement(machine.program, "OLD.TXT", 2);
    EXPECT_EQ(machine.program.files.at(2).access, OpenAccess::readOnly);
    EXPECT_EQ(errorOf([&] { writeByte(machine.program, 2, 'n'); }), 75);
    closeAllFiles(machine.program);

    EXPECT_EQ(readFile("OLD.TXT"), oldArt);
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"OLD.TXT"});
}

TEST(FileReplacement, TheNameIsCheckedAsAnyOpenChecksIt) {
    struct Case {
        const char* name;
        std::int16_t number;
    };
    const Case cases[] = {
        {"", 52},          {"A?.TXT", 64}, {"LPT1:", 68},         {"a;b", 64},
        {"kitvu.fnt", 55}, {"SUB", 75},    {"NOWHERE/A.TXT", 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        FaultyMachine machine;
        std::filesystem::create_directory("SUB");
        openBinary(machine.program, "kitvu.fnt", 1);

        EXPECT_EQ(errorOf([&] { openReplacement(machine.program, c.name, 2); }), c.number);

        EXPECT_EQ(openNumbers(machine.program), std::vector<std::int16_t>{1});
        EXPECT_EQ(filesInFolder(), (std::set<std::string>{"kitvu.fnt", "SUB"}));
    }
}

TEST(FileAccess, AFolderDeeperThanANameMayBeHoldsFilesLikeAnyOther) {
    TemporaryFolder folder;
    FaultyMachine machine;
    std::string deep;
    while (deep.size() < 400) {
        deep += std::string(40, 'd') + "/";
    }
    std::filesystem::create_directories(deep);
    ASSERT_EQ(::chdir(deep.c_str()), 0);

    EXPECT_EQ(errorOf([&] { openBinary(machine.program, "kitvu.fnt", 1); }), 0);
    EXPECT_EQ(replaceOld(machine.program), 0);
    EXPECT_EQ(readFile("OLD.TXT"), std::string(newLength, 'n'));
    closeAllFiles(machine.program);
}

// The fuzzers run the whole program on files in memory: there it must write what it writes on a
// disk, and keep the old file on a full memory disk as on a real one.
TEST(FileReplacement, OnFilesInMemoryTheProgramWritesWhatItWritesOnADisk) {
    std::string onDisk;
    {
        TemporaryFolder folder;
        FakeMachine machine;
        runKeys(machine, "ab" + esc);
        onDisk = readFile("TEMP.TXT");
    }
    for (const bool diskFull : {false, true}) {
        SCOPED_TRACE(diskFull ? "full" : "room");
        MemoryFiles memory;
        memory.put("/home/dos/kitvu.fnt", patternFont());
        memory.put("/home/dos/TEMP.TXT", oldArt);
        FaultInjectingFiles files(memory);
        if (diskFull) {
            files.fail(FileCall::writeAt, ENOSPC, 500);
        }
        FakeMachine machine;
        Host host{machine.keyboard, machine.clock,     machine.bell,
                  machine.console,  machine.presenter, files};
        Program program(host);
        machine.keyboard.typeAll("ab" + esc);
        EXPECT_EQ(runProgram(program), 0);

        EXPECT_EQ(*memory.contents("/home/dos/TEMP.TXT"), diskFull ? oldArt : onDisk);
        EXPECT_EQ(memory.namesIn("/home/dos"), (std::vector<std::string>{"TEMP.TXT", "kitvu.fnt"}));
    }
}

}  // namespace
}  // namespace kitvu::test
