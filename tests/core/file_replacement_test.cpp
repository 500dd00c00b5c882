/*
 * Exercises the replacement of a file through openReplacement, writeByte and commitReplacement,
 * using real files in a temporary folder and faults injected at chosen system calls. The new bytes
 * go to a file beside the old one, and the commit puts them in place by a rename, or by rewriting
 * the old file where a rename would part it from its other names or is refused. Most tests then
 * compare the error number, the bytes under each name and the folder's full listing. Faults are
 * placed by counting calls, so the order and number of writes matter.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "core/errors.h"
#include "core/file_access.h"
#include "driver/driver.h"
#include "support/fake_host.h"
#include "support/fault_injecting_files.h"
#include "support/memory_files.h"
#include "support/whole_run.h"

namespace kitvu::test {
namespace {

// Longer than the new content and made of another letter, so a rewrite in place that forgot to cut
// the file would leave X bytes behind the n bytes.
const std::string oldArt(5000, 'X');
// Written one byte per call, so this is also the number of writeAt calls before the commit, on
// which the fault positions below are built.
constexpr int newLength = 810;

std::set<std::string> filesInFolder() {
    std::set<std::string> names;
    // The iterator lists names that begin with a dot too, so a forgotten temporary file shows up
    // in the comparisons.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Replaces OLD.TXT with `newLength` bytes, one write each, and commits; the error raised.
int replaceOld(Program& p) {
    // The first error leaves the lambda: after a failed write neither the remaining bytes nor the
    // commit are tried. The result is 0 when nothing is raised.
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

    openReplacement(machine.program, "OLD.TXT", 2);
    writeByte(machine.program, 2, 'n');
    EXPECT_EQ(readFile("OLD.TXT"), oldArt);  // nothing of the new file shows yet
    // Starts at 1 because one byte is already written; together they make newLength.
    for (int i = 1; i < newLength; ++i) {
        writeByte(machine.program, 2, 'n');
    }
    commitReplacement(machine.program, 2);

    EXPECT_EQ(readFile("OLD.TXT"), std::string(newLength, 'n'));
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"OLD.TXT"});
    EXPECT_TRUE(machine.program.files.empty());
    // The old file is not deleted first: the rename replaces it in one step, so there is no moment
    // at which OLD.TXT is absent.
    EXPECT_EQ(machine.files.calls(FileCall::unlink), 0);
}

TEST(FileReplacement, AFileWithOtherNamesIsRewrittenInPlaceSoThatEveryNameShowsTheNewArt) {
    // 5000 bytes are more than the new 810, so the file has to be cut; 10 are fewer, so it has to
    // grow.
    for (const std::size_t oldLength : {std::size_t{5000}, std::size_t{10}}) {
        SCOPED_TRACE(oldLength);
        TemporaryFolder folder;
        FaultyMachine machine;
        writeFile("OLD.TXT", std::string(oldLength, 'X'));
        ASSERT_EQ(::link("OLD.TXT", "OTHER-LINK"), 0);
        struct stat before {};
        ::stat("OLD.TXT", &before);

        EXPECT_EQ(replaceOld(machine.program), 0);

        struct stat after {};
        ::stat("OLD.TXT", &after);
        // The same inode shows that the file itself was rewritten. A rename would have given
        // OLD.TXT a new inode and left OTHER-LINK with the old bytes.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2U);
        EXPECT_EQ(readFile("OLD.TXT"), std::string(newLength, 'n'));
        EXPECT_EQ(readFile("OTHER-LINK"), std::string(newLength, 'n'));
        EXPECT_EQ(filesInFolder(), (std::set<std::string>{"OLD.TXT", "OTHER-LINK"}));
        EXPECT_EQ(machine.files.calls(FileCall::rename), 0);
    }
}

TEST(FileReplacement, AFailureWhileALinkedFileIsRewrittenLeavesItsOldBytesOnEveryName) {
    struct Case {
        const char* what;
        FileCall call;
        int error;  // 0: the write takes nothing
        // How many calls of that kind succeed before the fault. The first create and the first
        // sync belong to the new file, so 1 reaches those of the copy. For writeAt, 810 passes the
        // art and hits the copy, and 811 passes the copy as well and hits the first write over the
        // old file.
        int after;
        int number;
    };
    // The art's own writes come first (one per byte), then the copy of the old bytes beside
    // the file (one write), then the new bytes over the old file.
    const Case cases[] = {
        {"no room for the copy", FileCall::create, ENOSPC, 1, 67},
        {"broken while the copy is written", FileCall::writeAt, EIO, newLength, 57},
        {"broken when the copy reaches the disk", FileCall::sync, EIO, 1, 57},
        {"no room to reserve", FileCall::reserve, ENOSPC, 0, 61},
        {"the old file cannot be opened for writing", FileCall::open, EACCES, 0, 75},
        {"broken while the new bytes go over the old", FileCall::writeAt, EIO, newLength + 1, 57},
        {"full while the new bytes go over the old", FileCall::writeAt, 0, newLength + 1, 61},
        {"broken when the old file is cut", FileCall::truncate, EIO, 0, 57},
    };
    for (const std::size_t oldLength : {std::size_t{5000}, std::size_t{10}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(oldLength) + " old bytes");
            TemporaryFolder folder;
            FaultyMachine machine;
            const std::string old(oldLength, 'X');
            writeFile("OLD.TXT", old);
            ASSERT_EQ(::link("OLD.TXT", "OTHER-LINK"), 0);
            // A write that takes no bytes has no errno to inject, so it is set up as a short write
            // of length 0. It is expected to be reported as a full disk, 61.
            if (c.error == 0) {
                machine.files.shortWrite(0, c.after);
            } else {
                machine.files.fail(c.call, c.error, c.after);
            }

            EXPECT_EQ(replaceOld(machine.program), c.number);

            // Nothing has called closeAllFiles here: the failed commit itself must have closed
            // number 2 and given it up.
            EXPECT_TRUE(machine.program.files.empty());
            EXPECT_EQ(readFile("OLD.TXT"), old);
            EXPECT_EQ(readFile("OTHER-LINK"), old);
            EXPECT_EQ(filesInFolder(), (std::set<std::string>{"OLD.TXT", "OTHER-LINK"}));
            // The note is for old bytes that could not be put back. These faults do not last, so
            // the writes that restore the file succeed and there is nothing to tell.
            EXPECT_EQ(machine.program.errorNote, "");
        }
    }
}

// The disk breaks halfway through the new bytes and stays broken, so that the old ones cannot
// be put back either: the copy beside the file is kept, and standard error names it after the
// numbered report, which stays as it is.
TEST(FileReplacement, ARewriteThatCannotBePutBackKeepsTheCopyAndSaysWhereItIs) {
    TemporaryFolder folder;
    FaultyMachine machine;
    // The different ending shows whether the kept copy is complete: one cut short would lack it.
    const std::string old = std::string(3000, 'X') + "end";
    writeFile("OLD.TXT", old);
    ASSERT_EQ(::link("OLD.TXT", "OTHER-LINK"), 0);
    // Writes 0 to 809 are the art and write 810 is the copy. Write 811, the first over the old
    // file, takes 500 of the 810 bytes, and from write 812 on each one fails, including those that
    // would restore the old bytes.
    machine.files.shortWrite(500, newLength + 1);
    machine.files.fail(FileCall::writeAt, EIO, newLength + 2, FaultInjectingFiles::always);

    EXPECT_EQ(replaceOld(machine.program), 57);

    // The program runs inside the test process, so the number in the copy's name is this process's
    // own id.
    const std::string copy = ".OLD.TXT.kitvu-old" + std::to_string(::getpid());
    EXPECT_EQ(filesInFolder(), (std::set<std::string>{"OLD.TXT", "OTHER-LINK", copy}));
    EXPECT_EQ(readFile(copy), old);
    const std::string full = std::filesystem::current_path().string() + "/";
    const std::string note = "kitvu: " + full + "OLD.TXT could not be put back as it was; its " +
                             "old bytes are kept in " + full + copy + "\n";
    machine.console.stdinRedirected = true;  // no "Hit any key" wait
    // reportError may leave by throwing ProgramEnd, which must be caught here for the checks below
    // to run.
    try {
        reportError(machine.program, ProgramError{57, 133});
    } catch (const ProgramEnd&) {
    }
    // The two streams are compared separately: the report on standard output is the same as
    // without a kept copy, and the note goes to standard error alone.
    EXPECT_EQ(machine.console.out, formatReport(57, 133));
    EXPECT_EQ(machine.console.err, note);
    EXPECT_EQ(readFile(copy), old);
}

TEST(FileReplacement, TheNewFileKeepsTheOldOnesModeAndOwner) {
    TemporaryFolder folder;
    FaultyMachine machine;
    writeFile("OLD.TXT", oldArt);
    // The file that takes over by the rename is a new one, so the mode has to be carried over to
    // it. 0600 is narrower than what a newly created file usually gets, so a mode left at its
    // default would show.
    ASSERT_EQ(::chmod("OLD.TXT", 0600), 0);
    const bool root = ::geteuid() == 0;
    // Giving a file to another owner takes root's rights, so the owner is set and checked just for
    // root.
    if (root) {
        ASSERT_EQ(::chown("OLD.TXT", 1234, 5678), 0);
    }

    EXPECT_EQ(replaceOld(machine.program), 0);

    struct stat after {};
    ASSERT_EQ(::stat("OLD.TXT", &after), 0);
    // The mask drops the file type bits that st_mode also holds and keeps the permissions with the
    // set-id and sticky bits.
    EXPECT_EQ(after.st_mode & 07777, 0600U);
    if (root) {
        EXPECT_EQ(after.st_uid, 1234U);
        EXPECT_EQ(after.st_gid, 5678U);
    }
    EXPECT_EQ(readFile("OLD.TXT"), std::string(newLength, 'n'));
}

TEST(FileReplacement, AFailingDiskKeepsTheOldFileByteForByteAndLeavesNoPartialFile) {
    struct Case {
        const char* what;
        FileCall call;
        int error;  // 0: a short write
        // Calls that succeed first. With one byte per write, 100 means that 100 bytes are in the
        // new file, and newLength - 1 fails the 810th and last write.
        int after;
        // Depends on the call as well as on the errno: ENOSPC gives 61 from a write, a sync or a
        // rename, but 67 from the create.
        int number;
    };
    const Case cases[] = {
        {"full at the first write", FileCall::writeAt, ENOSPC, 0, 61},
        {"full after 100 bytes", FileCall::writeAt, ENOSPC, 100, 61},
        {"full at the last byte", FileCall::writeAt, ENOSPC, newLength - 1, 61},
        {"over quota", FileCall::writeAt, EDQUOT, 500, 61},
        {"a write that takes nothing", FileCall::writeAt, 0, 300, 61},
        {"broken at the first write", FileCall::writeAt, EIO, 0, 57},
        {"broken after 100 bytes", FileCall::writeAt, EIO, 100, 57},
        {"broken at the last byte", FileCall::writeAt, EIO, newLength - 1, 57},
        {"full only when the bytes reach the disk", FileCall::sync, ENOSPC, 0, 61},
        {"broken only when the bytes reach the disk", FileCall::sync, EIO, 0, 57},
        {"broken at the close", FileCall::close, EIO, 0, 57},
        {"a rename on a disk made read-only meanwhile", FileCall::rename, EROFS, 0, 70},
        // The bytes are all written: a rename that finds no room is a full disk, not a folder.
        {"a rename without room", FileCall::rename, ENOSPC, 0, 61},
        {"a rename over quota", FileCall::rename, EDQUOT, 0, 61},
        {"no room for the new file", FileCall::create, ENOSPC, 0, 67},
        {"a broken create", FileCall::create, EIO, 0, 57},
    };
    // Without an old file a failed save must leave the folder empty, not a partial OLD.TXT.
    for (const bool oldFileThere : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (oldFileThere ? ", old file" : ", no old file"));
            TemporaryFolder folder;
            FaultyMachine machine;
            if (oldFileThere) {
                writeFile("OLD.TXT", oldArt);
            }
            if (c.error == 0) {
                machine.files.shortWrite(0, c.after);
            } else {
                machine.files.fail(c.call, c.error, c.after);
            }

            EXPECT_EQ(replaceOld(machine.program), c.number);
            // The folder is judged after closing, because a failed write skips the commit and
            // closing is then the last chance to remove the new file.
            closeAllFiles(machine.program);

            if (oldFileThere) {
                EXPECT_EQ(readFile("OLD.TXT"), oldArt);
                EXPECT_EQ(filesInFolder(), std::set<std::string>{"OLD.TXT"});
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

    // Closing is not a commit: the byte already written is thrown away with its file, and the old
    // art keeps its name.
    closeAllFiles(machine.program);

    EXPECT_EQ(readFile("OLD.TXT"), oldArt);
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"OLD.TXT"});
}

TEST(FileReplacement, ALinkPlantedAtTheNewFilesNameIsNeverWrittenThrough) {
    TemporaryFolder folder;
    FaultyMachine machine;
    // What the link points to. Opening the new file's name without insisting on creating it would
    // follow the link and overwrite these bytes.
    writeFile("TARGET", "precious");
    writeFile("OLD.TXT", oldArt);
    // Whoever guesses the name of the new file finds that it is taken back, never written
    // through.
    ASSERT_EQ(::symlink("TARGET", (".OLD.TXT.kitvu" + std::to_string(::getpid())).c_str()), 0);

    EXPECT_EQ(replaceOld(machine.program), 0);

    EXPECT_EQ(readFile("TARGET"), "precious");
    EXPECT_EQ(readFile("OLD.TXT"), std::string(newLength, 'n'));
    // The listing would show a link under its own name, so the planted one has been removed and
    // not just avoided.
    EXPECT_EQ(filesInFolder(), (std::set<std::string>{"OLD.TXT", "TARGET"}));
}

// A rename that the folder refuses (sticky, the file another user's) over a file that this user
// may write: the file is written in place, and keeps its identity.
TEST(FileReplacement, ARefusedRenameOverAWritableFileWritesItInPlace) {
    struct Case {
        const char* what;
        bool oldFileThere;
        bool mayWrite;
        int number;
    };
    const Case cases[] = {
        {"a file that may be written", true, true, 0},
        {"a file that may not be written", true, false, 75},
        {"no old file", false, true, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        FaultyMachine machine;
        if (c.oldFileThere) {
            writeFile("OLD.TXT", oldArt);
        }
        // Without an old file stat fails and this stays zeroed. It is read just in the case that
        // expects 0, which has an old file.
        struct stat before {};
        ::stat("OLD.TXT", &before);
        machine.files.fail(FileCall::rename, EPERM);
        if (!c.mayWrite) {
            // The first question, at the open, has to be answered yes, or the file would be opened
            // for reading and the rename never reached. The second comes after the refused rename
            // and decides whether writing in place is possible.
            machine.files.fail(FileCall::mayWrite, EACCES, 1);  // asked again at the rename
        }

        EXPECT_EQ(replaceOld(machine.program), c.number);

        if (c.number == 0) {
            struct stat after {};
            ::stat("OLD.TXT", &after);
            // Unlike a rename, writing in place keeps the inode.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(readFile("OLD.TXT"), std::string(newLength, 'n'));
        } else if (c.oldFileThere) {
            EXPECT_EQ(readFile("OLD.TXT"), oldArt);
        }
        // Checked without closeAllFiles, so the commit must have removed the new file itself,
        // whether it succeeded or failed.
        EXPECT_EQ(filesInFolder(),
                  c.oldFileThere ? std::set<std::string>{"OLD.TXT"} : std::set<std::string>{});
    }
}

TEST(FileReplacement, ANameForTheNewFileThatIsTakenAgainAndAgainIsTooManyFiles) {
    TemporaryFolder folder;
    FaultyMachine machine;
    writeFile("OLD.TXT", oldArt);
    machine.files.fail(FileCall::create, EEXIST, 0, FaultInjectingFiles::always);

    EXPECT_EQ(replaceOld(machine.program), 67);
    // A taken name is tried again, since one leftover can be cleared away, but the third refusal
    // ends the save. Without a limit, a create that keeps answering EEXIST would loop forever.
    EXPECT_EQ(machine.files.calls(FileCall::create), 3);
    EXPECT_EQ(readFile("OLD.TXT"), oldArt);
}

TEST(FileReplacement, LeftoversOfKilledSavesAreRemovedAndNeverStopASave) {
    TemporaryFolder folder;
    FaultyMachine machine;
    writeFile("OLD.TXT", oldArt);
    // A hundred saves killed before they could clean up, of processes that are gone (ids above
    // any the system gives), one of a process that still runs, and names that only look alike.
    for (int i = 0; i < 100; ++i) {
        writeFile(".OLD.TXT.kitvu" + std::to_string(900000000 + i), "partial");
    }
    // The parent process is certain to be running while the test does, so its id stands for a save
    // still in progress.
    const std::string running = ".OTHER.TXT.kitvu" + std::to_string(::getppid());
    writeFile(running, "in progress");
    // Each misses one part of the pattern of a dot, a name, ".kitvu" and digits to the end: no
    // leading dot and no digits, a letter after the digits, no name between the dot and the
    // marker, and no leading dot.
    const std::set<std::string> lookAlikes = {"notes.kitvu", ".x.kitvu12a", ".kitvu5", "y.kitvu7"};
    for (const std::string& name : lookAlikes) {
        writeFile(name, "mine");
    }
    // A font that happens to be named like one, open: it is the run's own file.
    const std::string font = ".font.kitvu900000500";
    writeFile(font, "the font");
    openForReading(machine.program, font, 1);

    EXPECT_EQ(replaceOld(machine.program), 0);

    EXPECT_EQ(readFile("OLD.TXT"), std::string(newLength, 'n'));
    std::set<std::string> kept = lookAlikes;
    kept.insert({"OLD.TXT", running, font});
    EXPECT_EQ(filesInFolder(), kept);
    // A second save cleans up again while the font is still open, and must spare it again.
    EXPECT_EQ(replaceOld(machine.program), 0);
    EXPECT_EQ(readFile(font), "the font");
}

TEST(FileReplacement, AWriteProtectedFolderKeepsItsWritableOldFile) {
    TemporaryFolder folder;
    FaultyMachine machine;
    writeFile("OLD.TXT", oldArt);
    ::chmod(".", 0555);

    // The new file has to be created beside the old one, so the folder's rights decide. The error
    // comes at the open, before any byte is written, although OLD.TXT itself could be written.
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
    // The open succeeds and the refusal waits for the first write, so a caller that checks just
    // the open does not learn that the file is protected.
    EXPECT_EQ(machine.program.files.at(2).access, OpenAccess::readOnly);
    EXPECT_EQ(errorOf([&] { writeByte(machine.program, 2, 'n'); }), 75);
    closeAllFiles(machine.program);

    EXPECT_EQ(readFile("OLD.TXT"), oldArt);
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"OLD.TXT"});
}

// The system's answer for this user decides, not the mode bits: a file it will not let this user
// write is kept as a read-only one is, and a disk it calls read-only is write-protected.
TEST(FileReplacement, AnOldFileTheSystemWillNotLetThisUserWriteIsKept) {
    struct Case {
        const char* what;
        int error;
        int atOpen;  // the error of the open, 0 where it opens for reading
        int atFirstWrite;
    };
    const Case cases[] = {
        {"another user's file", EACCES, 0, 75},
        {"an immutable file", EPERM, 0, 75},
        {"a disk mounted read-only", EROFS, 70, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        FaultyMachine machine;
        writeFile("OLD.TXT", oldArt);
        // The file's own mode lets its owner write, so the injected answer alone makes the
        // difference.
        machine.files.fail(FileCall::mayWrite, c.error);

        EXPECT_EQ(errorOf([&] { openReplacement(machine.program, "OLD.TXT", 2); }), c.atOpen);
        // After a refused open there is no entry for number 2, and at(2) would throw.
        if (c.atOpen == 0) {
            EXPECT_EQ(machine.program.files.at(2).access, OpenAccess::readOnly);
            EXPECT_EQ(errorOf([&] { writeByte(machine.program, 2, 'n'); }), c.atFirstWrite);
        }
        closeAllFiles(machine.program);

        EXPECT_EQ(readFile("OLD.TXT"), oldArt);
        EXPECT_EQ(filesInFolder(), std::set<std::string>{"OLD.TXT"});
    }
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
        // Opening creates the file and keeps it open as number 1, which is why the same name is
        // refused with 55 below. SUB is refused because it is a folder.
        openBinary(machine.program, "kitvu.fnt", 1);

        EXPECT_EQ(errorOf([&] { openReplacement(machine.program, c.name, 2); }), c.number);

        // A refused open must not take up its number: 2 stays free and 1 is untouched.
        EXPECT_EQ(openNumbers(machine.program), std::vector<std::int16_t>{1});
        EXPECT_EQ(filesInFolder(), (std::set<std::string>{"kitvu.fnt", "SUB"}));
    }
}

TEST(FileAccess, AFolderDeeperThanANameMayBeHoldsFilesLikeAnyOther) {
    TemporaryFolder folder;
    FaultyMachine machine;
    std::string deep;
    // Each round adds 41 characters, so the loop stops after ten at 410. That is more than the 255
    // a single name may have, while each part is well below it.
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
        // The folder lives just for this block; the text read from it is kept outside for the
        // comparison with the runs in memory.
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
            // 500 writes succeed, so the disk fills up partway through a save.
            files.fail(FileCall::writeAt, ENOSPC, 500);
        }
        FakeMachine machine;
        // Takes the keyboard, clock and the other devices from the fake machine, but replaces its
        // files with the ones in memory, behind the fault injector.
        Host host{machine.keyboard, machine.clock,     machine.bell,
                  machine.console,  machine.presenter, files};
        Program program(host);
        machine.keyboard.typeAll("ab" + esc);
        // A full disk does not change the exit code: the run ends with 0 in both rounds, and the
        // difference shows in the contents of TEMP.TXT.
        EXPECT_EQ(runProgram(program), 0);

        EXPECT_EQ(*memory.contents("/home/dos/TEMP.TXT"), diskFull ? oldArt : onDisk);
        EXPECT_EQ(memory.namesIn("/home/dos"), (std::vector<std::string>{"TEMP.TXT", "kitvu.fnt"}));
    }
}

}  // namespace
}  // namespace kitvu::test
