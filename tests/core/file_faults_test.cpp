/*
 * Makes chosen system calls fail or fall short and checks which error number the file layer raises
 * and what state it leaves behind. The pattern is to prepare files on a healthy machine, arm a
 * fault in machine.files, make the call inside errorOf, and then compare the open-file table, the
 * positions, the recorded calls and the bytes on disk. The order matters: a fault armed too early
 * would hit the preparation instead. Most failures leave an open file open, but a full disk closes
 * it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/file_access.h"
#include "support/fake_host.h"
#include "support/fault_injecting_files.h"

namespace kitvu::test {
namespace {

// What the failing call is part of; each starts from "OLD.TXT" holding "abc" and the font
// file open as file 1.
enum class Attempt { openExisting, openMissing, read, write, remove };

const char* nameOf(Attempt attempt) {
    switch (attempt) {
        case Attempt::openExisting:
            return "open of an existing file";
        case Attempt::openMissing:
            return "open of a missing file";
        case Attempt::read:
            return "read";
        case Attempt::write:
            return "write";
        case Attempt::remove:
            return "delete";
    }
    // Reached only by a value outside the enum. With no default above, a compiler can warn when a
    // new Attempt has no name.
    return "";
}

TEST(FileAccessFaults, EachSystemErrorBecomesItsNumberAndLeavesTheTableAsItWas) {
    struct Case {
        Attempt attempt;
        FileCall call;
        int error;
        int number;
    };
    // The same errno can mean different things by call: ENOSPC while creating is 67, whereas in a
    // write it is the disk full, 61, of the next test. ENOENT from the look-up appears only for
    // deleting, since for an opening it just means that the file has to be created.
    const Case cases[] = {
        // Looking the file up before opening it.
        {Attempt::openExisting, FileCall::status, ENOTDIR, 76},
        {Attempt::openExisting, FileCall::status, ELOOP, 76},
        {Attempt::openExisting, FileCall::status, EACCES, 75},
        {Attempt::openExisting, FileCall::status, ENAMETOOLONG, 64},
        {Attempt::openExisting, FileCall::status, EIO, 57},
        {Attempt::openExisting, FileCall::status, ENOMEDIUM, 71},
        {Attempt::openExisting, FileCall::status, EMEDIUMTYPE, 72},
        // Opening it; a refusal fails all three kinds of access here.
        {Attempt::openExisting, FileCall::open, EACCES, 75},
        {Attempt::openExisting, FileCall::open, EPERM, 75},
        {Attempt::openExisting, FileCall::open, EISDIR, 75},
        {Attempt::openExisting, FileCall::open, EROFS, 70},
        {Attempt::openExisting, FileCall::open, EBUSY, 70},
        {Attempt::openExisting, FileCall::open, ETXTBSY, 70},
        {Attempt::openExisting, FileCall::open, EMFILE, 67},
        {Attempt::openExisting, FileCall::open, ENFILE, 67},
        {Attempt::openExisting, FileCall::open, ENXIO, 68},
        {Attempt::openExisting, FileCall::open, EIO, 57},
        {Attempt::openExisting, FileCall::open, EPROTO, 57},  // anything else is a hardware error
        // Creating the missing file.
        {Attempt::openMissing, FileCall::create, ENOSPC, 67},
        {Attempt::openMissing, FileCall::create, EDQUOT, 67},
        {Attempt::openMissing, FileCall::create, EMFILE, 67},
        {Attempt::openMissing, FileCall::create, ENFILE, 67},
        {Attempt::openMissing, FileCall::create, EROFS, 70},
        {Attempt::openMissing, FileCall::create, EACCES, 75},
        {Attempt::openMissing, FileCall::create, EIO, 57},
        {Attempt::openMissing, FileCall::create, ENOENT, 53},
        // Reading and writing.
        {Attempt::read, FileCall::readAt, EIO, 57},
        {Attempt::read, FileCall::readAt, ENOMEDIUM, 71},
        {Attempt::write, FileCall::writeAt, EIO, 57},
        {Attempt::write, FileCall::writeAt, EROFS, 70},
        {Attempt::write, FileCall::writeAt, EACCES, 75},
        {Attempt::write, FileCall::writeAt, EAGAIN, 70},
        // Deleting.
        {Attempt::remove, FileCall::unlink, EACCES, 75},
        {Attempt::remove, FileCall::unlink, EPERM, 75},
        {Attempt::remove, FileCall::unlink, EISDIR, 75},
        {Attempt::remove, FileCall::unlink, EROFS, 70},
        {Attempt::remove, FileCall::unlink, EBUSY, 70},
        {Attempt::remove, FileCall::unlink, ENOENT, 53},
        {Attempt::remove, FileCall::unlink, EIO, 57},
        {Attempt::remove, FileCall::status, ENOENT, 53},
        {Attempt::remove, FileCall::status, ENOTDIR, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.attempt)) + " failing with errno " +
                     std::to_string(c.error));
        TemporaryFolder folder;
        FaultyMachine machine;
        Program& p = machine.program;
        writeFile("OLD.TXT", "abc");
        openBinary(p, "kitvu.fnt", 1);
        // Only reading and writing need file 2 beforehand. The open attempts use that number
        // themselves and would otherwise fail with 55, and an open OLD.TXT could not be deleted.
        if (c.attempt == Attempt::read || c.attempt == Attempt::write) {
            openBinary(p, "OLD.TXT", 2);
        }
        const std::vector<std::int16_t> before = openNumbers(p);
        // The file's own look-up is the first status call; the ones after it ask about its
        // folder and must see the truth.
        machine.files.fail(c.call, c.error, 0,
                           c.call == FileCall::status ? 1 : FaultInjectingFiles::always);

        // A marker value: a failed read must leave the caller's buffer untouched, which is checked
        // below.
        std::uint8_t byte = 0xAA;
        EXPECT_EQ(errorOf([&] {
                      switch (c.attempt) {
                          case Attempt::openExisting:
                              openBinary(p, "OLD.TXT", 2);
                              break;
                          case Attempt::openMissing:
                              openBinary(p, "NEW.TXT", 2);
                              break;
                          case Attempt::read:
                              readBytes(p, 2, &byte, 1);
                              break;
                          case Attempt::write:
                              writeBytes(p, 2, &byte, 1);
                              break;
                          case Attempt::remove:
                              deleteFile(p, "OLD.TXT");
                              break;
                      }
                  }),
                  c.number);
        // A failed open leaves no entry behind, and a failed read or write does not close its
        // file.
        EXPECT_EQ(openNumbers(p), before);
        if (c.attempt == Attempt::read) {
            EXPECT_EQ(byte, 0xAA);
        }
        if (c.attempt == Attempt::read || c.attempt == Attempt::write) {
            // The position may move only after the system call has succeeded, so a retry would
            // start at the same byte.
            EXPECT_EQ(p.files.at(2).position, 0);
        }
        machine.files.heal();
        // Whichever call failed, the old file keeps its bytes and the new one does not exist.
        EXPECT_EQ(readFile("OLD.TXT"), "abc");
        EXPECT_FALSE(fileExists("NEW.TXT"));
    }
}

TEST(FileAccessFaults, AFullDiskOrShortWriteClosesTheFileBeforeRaisingDiskFull) {
    struct Case {
        const char* what;
        int error;  // 0: the write takes one byte of two, the next none
    };
    for (const Case& c : {Case{"no space", ENOSPC}, Case{"quota", EDQUOT},
                          Case{"file too large", EFBIG}, Case{"short write", 0}}) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        FaultyMachine machine;
        Program& p = machine.program;
        openBinary(p, "kitvu.fnt", 1);
        openBinary(p, "TEMP.TXT", 2);
        const std::uint8_t pair[2] = {'a', 'b'};
        // This write succeeds and puts "ab" in the file, so the bytes of the failing write can be
        // told from those already there.
        writeBytes(p, 2, pair, 2);
        if (c.error != 0) {
            machine.files.fail(FileCall::writeAt, c.error);
        } else {
            // The first write takes one byte; the second argument below lets that write pass and
            // makes the one after it take none. A write that takes nothing without an errno counts
            // as a full disk, and the file ends as "aba".
            machine.files.shortWrite(1);
            machine.files.shortWrite(0, 1);
        }
        // Taken just before the failure, so that the difference below counts only the closes it
        // causes.
        const int closesBefore = machine.files.calls(FileCall::close);

        EXPECT_EQ(errorOf([&] { writeBytes(p, 2, pair, 2); }), 61);

        EXPECT_EQ(openNumbers(p), std::vector<std::int16_t>{1});
        // Exactly one close: that of file 2. The font file under number 1 must stay open.
        EXPECT_EQ(machine.files.calls(FileCall::close), closesBefore + 1);
        // What was written before the failure stays in the file.
        EXPECT_EQ(readFile("TEMP.TXT"), c.error != 0 ? "ab" : "aba");
        // The number left the table with the close, so a further write finds no file and gets 52,
        // not 61 again.
        EXPECT_EQ(errorOf([&] { writeBytes(p, 2, pair, 2); }), 52);
    }
}

// A short write is not a full disk by itself: the system is asked again, and its answer is
// the report (a broken disk that took part of the bytes is a device error).
TEST(FileAccessFaults, AShortWriteIsFollowedUpAndReportedAsTheSystemSaysWhy) {
    struct Case {
        const char* what;
        int then;  // the errno of the next write; 0: it takes the rest
        int number;
    };
    for (const Case& c : {Case{"then broken", EIO, 57}, Case{"then full", ENOSPC, 61},
                          Case{"then the rest", 0, 0}}) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        FaultyMachine machine;
        Program& p = machine.program;
        openBinary(p, "TEMP.TXT", 2);
        machine.files.shortWrite(1);
        if (c.then != 0) {
            // The 1 lets the short write through first, so the error hits the write that asks for
            // the remaining byte.
            machine.files.fail(FileCall::writeAt, c.then, 1);
        }
        const std::uint8_t pair[2] = {'a', 'b'};

        // With no second fault the follow-up writes 'b', the call succeeds as a whole and errorOf
        // gives 0.
        EXPECT_EQ(errorOf([&] { writeBytes(p, 2, pair, 2); }), c.number);

        // The byte taken before the error stays in the file; nothing is rolled back.
        EXPECT_EQ(readFile("TEMP.TXT"), c.then == 0 ? "ab" : "a");
        closeAllFiles(p);
    }
}

TEST(FileAccessFaults, EveryReadAndWriteIsOneSystemCallAtTheStoredPosition) {
    TemporaryFolder folder;
    FaultyMachine machine;
    Program& p = machine.program;
    writeFile("f", "abcdefgh");
    openBinary(p, "f", 1);

    readWord(p, 1);
    seekTo(p, 1, 7);
    readWord(p, 1);
    readWord(p, 1);  // at the end: still asked of the system
    seekTo(p, 1, 2);
    writeByte(p, 1, 'X');
    const std::uint8_t pair[2] = {'Y', 'Z'};
    writeBytes(p, 1, pair, 2);

    // Seeks count from 1 and offsets from 0. The first word is read at 0, the seek to 7 gives 6,
    // and that word moves the position to 8, the end of the file. For the writes, the seek to 2
    // gives 1, and one byte later the pair goes to 2. Seeks cause no calls of their own, and the
    // pair goes out as a single write.
    EXPECT_EQ(machine.files.readOffsets, (std::vector<std::int64_t>{0, 6, 8}));
    EXPECT_EQ(machine.files.writeOffsets, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(readFile("f"), "aXYZefgh");
}

TEST(FileAccessFaults, RefusedAccessFallsBackToWriteOnlyThenReadOnly) {
    struct Case {
        int refusals;
        OpenAccess obtained;
    };
    for (const Case& c : {Case{1, OpenAccess::writeOnly}, Case{2, OpenAccess::readOnly}}) {
        SCOPED_TRACE(c.refusals);
        TemporaryFolder folder;
        FaultyMachine machine;
        Program& p = machine.program;
        writeFile("f", "abc");
        // Refuses only the first one or two opens, so the next kind of access in the order
        // succeeds.
        machine.files.fail(FileCall::open, EACCES, 0, c.refusals);

        openBinary(p, "f", 2);

        const std::vector<OpenAccess> all = {OpenAccess::readWrite, OpenAccess::writeOnly,
                                             OpenAccess::readOnly};
        // The attempts made are the refused ones plus the one that worked: one refusal gives
        // read-write and write-only, two give all three.
        EXPECT_EQ(machine.files.openAccesses,
                  std::vector<OpenAccess>(all.begin(), all.begin() + c.refusals + 1));
        EXPECT_EQ(p.files.at(2).access, c.obtained);
    }
}

TEST(FileAccessFaults, AWriteOnlyFileRefusesReadsAndStillTakesWrites) {
    TemporaryFolder folder;
    FaultyMachine machine;
    Program& p = machine.program;
    writeFile("f", "abc");
    // One refusal is enough: read-write fails and the write-only attempt succeeds.
    machine.files.fail(FileCall::open, EACCES);
    openBinary(p, "f", 2);
    std::uint8_t byte = 0xAA;

    EXPECT_EQ(errorOf([&] { readBytes(p, 2, &byte, 1); }), 75);
    EXPECT_EQ(byte, 0xAA);
    // The refusal comes from the access stored at the open, without asking the system.
    EXPECT_EQ(machine.files.calls(FileCall::readAt), 0);
    writeByte(p, 2, 'X');
    EXPECT_EQ(readFile("f"), "Xbc");
}

TEST(FileAccessFaults, AMissingFileIsCreatedOpenAndNeverOpenedByNameAgain) {
    TemporaryFolder folder;
    FaultyMachine machine;
    Program& p = machine.program;

    openBinary(p, "kitvu.fnt", 1);
    EXPECT_EQ(machine.files.calls(FileCall::create), 1);
    // The handle from the create is kept. Closing it and opening the name again would leave a
    // moment in which another file could take its place.
    EXPECT_EQ(machine.files.calls(FileCall::close), 0);
    // The one open recorded is the attempt that found the file missing; the create that follows is
    // counted separately.
    EXPECT_EQ(machine.files.openAccesses, std::vector<OpenAccess>{OpenAccess::readWrite});
    EXPECT_EQ(p.files.at(1).access, OpenAccess::readWrite);
    EXPECT_TRUE(fileExists("kitvu.fnt"));
}

TEST(FileAccessFaults, AFileThatAppearsBetweenTheLookAndTheCreateIsNeverWritten) {
    struct Case {
        const char* what;
        bool link;
    };
    for (const Case& c : {Case{"a file", false}, Case{"a link to another file", true}}) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        FaultyMachine machine;
        Program& p = machine.program;
        writeFile("target", "abc");
        if (c.link) {
            // The link leads to "target", so a write through "f" would show up there.
            ASSERT_EQ(::symlink("target", "f"), 0);
        } else {
            writeFile("f", "abc");
        }
        machine.files.fail(FileCall::open, ENOENT);  // gone at the first open, back by the create
        openBinary(p, "f", 2);

        // The create finds the name taken, and the file is then opened for reading only. Its
        // contents can be read, but a file that was not there at the look cannot be changed, be it
        // directly or through a link.
        EXPECT_EQ(p.files.at(2).access, OpenAccess::readOnly);
        EXPECT_EQ(readByte(p, 2), 'a');
        EXPECT_EQ(errorOf([&] { writeByte(p, 2, 'X'); }), 75);
        EXPECT_EQ(readFile("target"), "abc");
    }
}

TEST(FileAccessFaults, ClosingNeverRaisesAndAlwaysEmptiesTheTable) {
    TemporaryFolder folder;
    FaultyMachine machine;
    Program& p = machine.program;
    openBinary(p, "a", 1);
    openBinary(p, "b", 2);
    openBinary(p, "c", 3);
    // Every close from here on reports an error, the one in closeFile as well as those in
    // closeAllFiles.
    machine.files.fail(FileCall::close, EIO, 0, FaultInjectingFiles::always);
    const int closesBefore = machine.files.calls(FileCall::close);

    // 0 means that nothing was raised, although the system reported EIO.
    EXPECT_EQ(errorOf([&] { closeFile(p, 1); }), 0);
    EXPECT_EQ(errorOf([&] { closeAllFiles(p); }), 0);

    EXPECT_TRUE(p.files.empty());
    // One close for file 1 and one each for the two left: a failed close is not tried again, and
    // it does not keep the others from being closed.
    EXPECT_EQ(machine.files.calls(FileCall::close), closesBefore + 3);
}

}  // namespace
}  // namespace kitvu::test
