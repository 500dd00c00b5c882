/*
 * Exercises the numbered-file layer on real files in a temporary folder that serves as the current
 * directory. Opening a file completes its name to a full path and enters it in p.files under its
 * number; seeks, reads and writes then move the position kept there, and closing removes the
 * entry. Failures are compared by number through errorOf, where 0 means that nothing was raised.
 * The path tests replace the current directory with a made-up answer, so the folders they name
 * need not exist.
 */
#include "core/file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/fake_host.h"
#include "support/fault_injecting_files.h"

namespace kitvu::test {
namespace {

// Builds the text byte by byte, so zero bytes count towards its length; a plain literal turned
// into a string would end at the first one.
std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) {
        text.push_back(static_cast<char>(value));
    }
    return text;
}

// Takes away every write permission bit. A failed ASSERT returns from this helper only, which is
// also why it must return void.
void makeReadOnly(const std::string& path) {
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
}

TEST(OpenBinary, MissingFileIsCreatedEmptyAndReadsAsZeros) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;

    openBinary(p, "kitvu.fnt", 1);

    EXPECT_TRUE(fileExists("kitvu.fnt"));
    EXPECT_EQ(readFile("kitvu.fnt"), "");
    // A read at the end of an empty file yields zeros instead of an error and leaves the position
    // at 0, as checked below.
    EXPECT_EQ(readWord(p, 1), 0);
    EXPECT_EQ(readByte(p, 1), 0);
    const OpenFile& file = p.files.at(1);
    EXPECT_EQ(file.path, folder.path() + "/kitvu.fnt");
    EXPECT_EQ(file.access, OpenAccess::readWrite);
    EXPECT_EQ(file.position, 0);
}

TEST(OpenBinary, ExistingFileKeepsItsBytesAndWritesOverwriteFromThePosition) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    writeFile("OUT.TXT", "abcdef");

    openBinary(p, "OUT.TXT", 2);
    // Seek positions count from 1 and the stored position from 0: seeking to 3 puts X over 'c' at
    // offset 2. Seeking to 6 puts Y over 'f', and Z then makes the file one byte longer, which
    // leaves the position at 7.
    seekTo(p, 2, 3);
    writeByte(p, 2, 'X');
    seekTo(p, 2, 6);
    const std::uint8_t pair[2] = {'Y', 'Z'};
    writeBytes(p, 2, pair, 2);

    // Nothing is buffered: the bytes are in the file before it is closed.
    EXPECT_EQ(readFile("OUT.TXT"), "abXdeYZ");
    EXPECT_EQ(p.files.at(2).position, 7);
}

TEST(ReadBytes, WordTakesTheFirstByteLowAndAdvancesTwo) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    writeFile("f", bytes({0x34, 0x12, 0xFE, 0xFF}));
    openBinary(p, "f", 1);

    // The bytes 34 12 make 0x1234. The next two, FE FF, make 0xFFFE, which is -2 as a signed
    // 16-bit word.
    EXPECT_EQ(readWord(p, 1), 0x1234);
    EXPECT_EQ(readWord(p, 1), -2);
    EXPECT_EQ(p.files.at(1).position, 4);
}

TEST(ReadBytes, WithOneByteLeftStoresItThenZerosAndStopsAtTheEnd) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    writeFile("f", "abc");
    openBinary(p, "f", 1);
    seekTo(p, 1, 3);

    // Filled with 0xAA so that a zero found afterwards must have been stored by the read.
    std::uint8_t word[2] = {0xAA, 0xAA};
    readBytes(p, 1, word, 2);
    EXPECT_EQ(word[0], 'c');
    EXPECT_EQ(word[1], 0);
    // The position moves by the bytes really read, not by those asked for: from 2 to 3 here, and
    // not at all in the second read.
    EXPECT_EQ(p.files.at(1).position, 3);

    word[0] = word[1] = 0xAA;
    readBytes(p, 1, word, 2);
    EXPECT_EQ(word[0], 0);
    EXPECT_EQ(word[1], 0);
    EXPECT_EQ(p.files.at(1).position, 3);
}

TEST(ReadBytes, FarBeyondTheEndGivesZerosAndRaisesNothing) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    writeFile("f", "abc");
    openBinary(p, "f", 1);

    for (std::int32_t position : {4, 1000000, 2147483647}) {
        SCOPED_TRACE(position);
        seekTo(p, 1, position);
        EXPECT_EQ(readWord(p, 1), 0);
        // The stored position is one less than the one sought, so the largest 32-bit value still
        // fits, and an empty read beyond the end does not move it.
        EXPECT_EQ(p.files.at(1).position, position - 1);
    }
}

TEST(SeekTo, PositionOneIsTheFirstByteAndZeroOrBelowIsABadRecord) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    writeFile("f", "abc");
    openBinary(p, "f", 1);
    seekTo(p, 1, 3);

    EXPECT_EQ(errorOf([&] { seekTo(p, 1, 0); }), 63);
    EXPECT_EQ(errorOf([&] { seekTo(p, 1, -5); }), 63);
    // The refused seeks must leave the position where the good one to 3 put it, at offset 2.
    EXPECT_EQ(p.files.at(1).position, 2);

    seekTo(p, 1, 1);
    EXPECT_EQ(readByte(p, 1), 'a');
}

TEST(WriteBytes, BeyondTheEndExtendsTheFileWithAGap) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    openBinary(p, "OUT.TXT", 2);
    // Position 4 is offset 3 in a file that is still empty, so three zero bytes fill the gap
    // before the 'x'.
    seekTo(p, 2, 4);
    writeByte(p, 2, 'x');

    EXPECT_EQ(readFile("OUT.TXT"), bytes({0, 0, 0, 'x'}));
}

TEST(WriteBytes, PastTheLastPositionIsADiskFullThatClosesTheFile) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    openBinary(p, "OUT.TXT", 2);
    // This is offset 2147483646. One byte would still fit, but the second would carry the position
    // past the largest signed 32-bit value.
    seekTo(p, 2, 2147483647);
    const std::uint8_t pair[2] = {'a', 'b'};

    EXPECT_EQ(errorOf([&] { writeBytes(p, 2, pair, 2); }), 61);
    EXPECT_TRUE(p.files.empty());
    // The request is refused as a whole, before its first byte is written, so the file does not
    // grow.
    EXPECT_EQ(readFile("OUT.TXT"), "");
}

TEST(FileNumbers, OutsideTheRangeOrNotOpenAreBadNumbers) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    openBinary(p, "f", 1);
    std::uint8_t byte = 0;

    // 0, -1 and 256 lie outside the range of 1 to 255; 3 lies inside it but has no open file.
    for (std::int16_t number : {0, -1, 256, 3}) {
        SCOPED_TRACE(number);
        // Opening under 3 would succeed and create "g", so only the other numbers are tried.
        if (number != 3) {
            EXPECT_EQ(errorOf([&] { openBinary(p, "g", number); }), 52);
        }
        EXPECT_EQ(errorOf([&] { seekTo(p, number, 1); }), 52);
        EXPECT_EQ(errorOf([&] { readBytes(p, number, &byte, 1); }), 52);
        EXPECT_EQ(errorOf([&] { writeBytes(p, number, &byte, 1); }), 52);
    }
    // The number is checked before the disk is touched, so the refused opens must not have created
    // the file.
    EXPECT_FALSE(fileExists("g"));
    openBinary(p, "g", 255);
    EXPECT_EQ(openNumbers(p), (std::vector<std::int16_t>{1, 255}));
}

TEST(OpenBinary, NumberInUseOrPathOpenUnderAnyNumberIsAlreadyOpen) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    openBinary(p, "kitvu.fnt", 1);

    EXPECT_EQ(errorOf([&] { openBinary(p, "other", 1); }), 55);
    // A number in use is refused before the new file is created.
    EXPECT_FALSE(fileExists("other"));
    // These spellings reduce to one full path, which is what gets compared. There is no folder
    // "sub" here, so ".." must be resolved in the text alone, and a backslash separates folders
    // just as a slash does.
    for (const char* name : {"kitvu.fnt", "./kitvu.fnt", "sub/../kitvu.fnt", ".\\kitvu.fnt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorOf([&] { openBinary(p, name, 2); }), 55);
    }
    EXPECT_EQ(errorOf([&] { openBinary(p, folder.path() + "/kitvu.fnt", 2); }), 55);
    EXPECT_EQ(openNumbers(p), std::vector<std::int16_t>{1});
}

TEST(OpenBinary, CaseIsKeptAsTyped) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    openBinary(p, "Temp.Txt", 2);

    EXPECT_TRUE(fileExists("Temp.Txt"));
    EXPECT_FALSE(fileExists("TEMP.TXT"));
    openBinary(p, "TEMP.TXT", 3);  // another file on this file system
    EXPECT_EQ(p.files.size(), 2u);
}

TEST(OpenBinary, RefusesEmptyNamesDevicesPatternsAndFolders) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    ::mkdir("sub", 0755);

    struct Case {
        std::string name;
        int error;
    };
    // A device name with its colon gives 68 in either case, even with text after it. LPT4: is not
    // among the devices, so its colon makes it a bad name, 64. A missing folder on the way gives
    // 76, while a folder in place of the file gives 75.
    const Case cases[] = {
        {"", 52},         {"LPT1:", 68},   {"lpt1:x", 68}, {"Com2:", 68}, {"KYBD:", 68},
        {"SCRN:", 68},    {"cons:", 68},   {"PIPE:", 68},  {"LPT3:", 68}, {"LPT4:", 64},
        {"A?.TXT", 64},   {"*.TXT", 64},   {"sub", 75},    {"sub/", 75},  {".", 75},
        {"no/f.TXT", 76}, {"C:f.TXT", 68}, {"a|b", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { openBinary(p, c.name, 2); }), c.error);
        EXPECT_TRUE(p.files.empty());
    }
    // Checks that a device name or a missing folder was not turned into something on disk.
    EXPECT_FALSE(fileExists("LPT1:"));
    EXPECT_FALSE(fileExists("no"));
}

TEST(OpenBinary, ReadOnlyFileOpensForReadingAndTheFirstWriteIsRefused) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    writeFile("OLD.TXT", "abc");
    makeReadOnly("OLD.TXT");

    // The tests may run as root, who could open it for writing: the attribute still holds.
    openBinary(p, "OLD.TXT", 2);
    EXPECT_EQ(p.files.at(2).access, OpenAccess::readOnly);
    EXPECT_EQ(readByte(p, 2), 'a');
    EXPECT_EQ(errorOf([&] { writeByte(p, 2, 'x'); }), 75);
    // The refused write leaves the position after the one byte that was read.
    EXPECT_EQ(p.files.at(2).position, 1);
    EXPECT_EQ(readFile("OLD.TXT"), "abc");
}

TEST(OpenForReading, AFontFoundElsewhereIsNeverCreatedNorAskedForWriting) {
    TemporaryFolder folder;
    FaultyMachine machine;
    Program& p = machine.program;
    ::mkdir("share", 0755);
    writeFile("share/kitvu.fnt", "ab");
    makeReadOnly("share/kitvu.fnt");

    openForReading(p, "share/../share/kitvu.fnt", 1);
    // A single open, for reading only: unlike openBinary, this call must not try to get write
    // access first.
    EXPECT_EQ(machine.files.openAccesses, std::vector<OpenAccess>{OpenAccess::readOnly});
    EXPECT_EQ(p.files.at(1).path, folder.path() + "/share/kitvu.fnt");
    // 'a' is 0x61 and forms the low byte, 'b' is 0x62 and forms the high one, so the word is
    // 0x6261.
    EXPECT_EQ(readWord(p, 1), 'a' | ('b' << 8));
    EXPECT_EQ(errorOf([&] { writeByte(p, 1, 'x'); }), 75);
    EXPECT_EQ(readFile("share/kitvu.fnt"), "ab");
    // The output file cannot take its place, however its name is typed.
    EXPECT_EQ(errorOf([&] { openBinary(p, "./share/../share/kitvu.fnt", 2); }), 55);

    // A font that went away meanwhile is reported, and nothing is made in its place.
    closeAllFiles(p);
    // openBinary would create a missing file; here it is error 53.
    EXPECT_EQ(errorOf([&] { openForReading(p, folder.path() + "/gone.fnt", 1); }), 53);
    EXPECT_EQ(errorOf([&] { openForReading(p, "share", 1); }), 75);
    EXPECT_FALSE(fileExists("gone.fnt"));
    // The count covers the whole test, including the refused openBinary above, which must fail
    // before it creates anything.
    EXPECT_EQ(machine.files.calls(FileCall::create), 0);
    EXPECT_TRUE(p.files.empty());
}

TEST(DeleteFile, RemovesExactlyTheNamedFile) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    // The two names differ in one character, so a deletion that matched loosely would take both.
    writeFile("AB.TXT", "x");
    writeFile("AC.TXT", "x");

    deleteFile(p, "AB.TXT");
    EXPECT_FALSE(fileExists("AB.TXT"));
    EXPECT_TRUE(fileExists("AC.TXT"));
}

TEST(DeleteFile, RefusesPatternsOpenFilesAndReadOnlyFiles) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    writeFile("AB.TXT", "x");
    writeFile("AC.TXT", "x");
    writeFile("RO.TXT", "x");
    makeReadOnly("RO.TXT");
    ::mkdir("sub", 0755);
    openBinary(p, "kitvu.fnt", 1);

    struct Case {
        std::string name;
        int error;
    };
    // Some answers differ from those for opening: an empty name gives 53 instead of 52, and a
    // device name 64 instead of 68. In "AB.TXT/x" a plain file stands where a folder is needed,
    // which gives 76.
    const Case cases[] = {
        {"A?.TXT", 64}, {"*", 64},        {"kitvu.fnt", 55}, {"./kitvu.fnt", 55},
        {"RO.TXT", 75}, {"sub", 75},      {"none", 53},      {"", 53},
        {"no/f", 76},   {"AB.TXT/x", 76}, {"LPT1:", 64},     {"Z:AB.TXT", 68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { deleteFile(p, c.name); }), c.error);
    }
    // Refusals must leave everything on disk, including the two files that the patterns would have
    // matched.
    for (const char* name : {"AB.TXT", "AC.TXT", "RO.TXT", "kitvu.fnt", "sub"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fileExists(name));
    }
    EXPECT_EQ(openNumbers(p), std::vector<std::int16_t>{1});
}

TEST(CloseFile, UnknownNumbersAndClosingTwiceDoNothing) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    openBinary(p, "a", 1);
    openBinary(p, "b", 2);

    // Neither a valid number without a file nor one outside the range raises an error here, unlike
    // in seekTo and the reads and writes. Clean-up code can therefore close without asking first.
    closeFile(p, 7);
    closeFile(p, -3);
    closeFile(p, 2);
    closeFile(p, 2);
    EXPECT_EQ(openNumbers(p), std::vector<std::int16_t>{1});

    // Once closed, the number and the path are free again.
    openBinary(p, "b", 2);
    closeAllFiles(p);
    EXPECT_TRUE(p.files.empty());
    closeAllFiles(p);
    EXPECT_TRUE(p.files.empty());
}

TEST(CompletePath, NamesBecomeFullPathsOrErrors) {
    struct Case {
        std::string name;
        std::string path;  // empty where the name raises `error`
        int error = 0;
        // The value expected through completePath's third argument: whether the name holds a
        // wildcard. Such a name still gets a full path; refusing it is left to the callers.
        bool pattern = false;
        std::string cwd = "/home/dos";
    };
    // A slash and 128 characters, the longest name accepted. One character more is refused, so the
    // leading slash does not count towards the limit of 128.
    const std::string longest = "/" + std::string(128, 'x');
    std::string deep;  // a folder deeper than the system takes a full path
    // Adds 101 characters a round and stops at 5050, or 5049 without the last slash. That is more
    // than the 4096 Linux takes for a path, yet "f" must still be completed in it, since only the
    // name's own part is measured.
    while (deep.size() < 5000) {
        deep += std::string(100, 'd') + "/";
    }
    deep.pop_back();
    // In /home/dos two ".." reach the root and a third is an error, so "../../../a" gives 64.
    // Names are reduced before they are measured: 300 characters taken back by ".." do no harm.
    // Bad characters and excessive length are reported ahead of the drive letter, so "C:a|b" gives
    // 64 and "C:f" 68.
    const Case cases[] = {
        {"TEMP.TXT", "/home/dos/TEMP.TXT"},
        {"Mixed.Case.name", "/home/dos/Mixed.Case.name"},
        {"", "/home/dos"},
        {".", "/home/dos"},
        {"./a/./b", "/home/dos/a/b"},
        {"a//b/", "/home/dos/a/b"},
        {"../a", "/home/a"},
        {"../../a", "/a"},
        {"../..", "/"},
        {"../../../a", "", 64},
        {"a/../../../..", "", 64},
        {"/", "/"},
        {"/..", "", 64},
        {"/etc/./x/../y", "/etc/y"},
        {"sub\\f.txt", "/home/dos/sub/f.txt"},
        {"\\abs\\..\\f", "/f"},
        {"f", "/f", 0, false, "/"},
        {"\x82\xA0.txt", "/home/dos/\x82\xA0.txt"},
        {"A?.TXT", "/home/dos/A?.TXT", 0, true},
        {"*.*", "/home/dos/*.*", 0, true},
        // Characters a name may not hold.
        {"a\x01", "", 64},
        {"a\x1F", "", 64},
        {"a\"b", "", 64},
        {"a+b", "", 64},
        {"a,b", "", 64},
        {"ab:c", "", 64},
        {"a;b", "", 64},
        {"a<b", "", 64},
        {"a=b", "", 64},
        {"a>b", "", 64},
        {"a[b", "", 64},
        {"a]b", "", 64},
        {"a|b", "", 64},
        {"f", "/a+b/f", 0, false, "/a+b"},  // the current directory is the system's own
        // A leading drive letter names no drive here, once the rest of the name is good.
        {"C:f", "", 68},
        {"c:\\f", "", 68},
        {"C:", "", 68},
        {"C::f", "", 64},
        {"1:f", "", 64},
        {"C:a|b", "", 64},
        {"C:" + std::string(200, 'x'), "", 64},
        // What the name adds to the current folder counts, after "." and ".." are resolved;
        // a name from the root counts in full.
        {longest, longest},
        {longest + "x", "", 64},
        {std::string(129, 'x'), "", 64},
        {std::string(128, 'x'), "/home/dos/" + std::string(128, 'x')},
        {"../" + std::string(128, 'x'), "/home/" + std::string(128, 'x')},
        {"../" + std::string(129, 'x'), "", 64},
        {"/" + std::string(300, 'x') + "/../f", "/f"},
        {"f", longest + "/f", 0, false, longest},
        {"..", longest, 0, false, longest + "/x"},
        {"f", "/" + deep + "/f", 0, false, "/" + deep},
        {"f", "", 76, false, ""},  // the current directory was removed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\" in " + c.cwd);
        FaultyMachine machine;
        // Stands in for the system's answer, so the rows can use folders that do not exist, or an
        // empty answer for a removed one.
        machine.files.currentDirectoryAnswer = c.cwd;
        std::string path;
        // Starts as the opposite of what is expected, so the check below passes only if
        // completePath really sets it.
        bool pattern = !c.pattern;
        EXPECT_EQ(errorOf([&] { path = completePath(machine.program, c.name, &pattern); }),
                  c.error);
        // After an error neither output is looked at; the rows promise nothing about them.
        if (c.error == 0) {
            EXPECT_EQ(path, c.path);
            EXPECT_EQ(pattern, c.pattern);
        }
    }
}

TEST(CompletePath, OpensNothing) {
    TemporaryFolder folder;
    FaultyMachine machine;
    EXPECT_EQ(completePath(machine.program, "kitvu.fnt"), folder.path() + "/kitvu.fnt");
    EXPECT_FALSE(fileExists("kitvu.fnt"));
    // Not even a status call is made: completing a path works on the text and the current
    // directory alone.
    EXPECT_EQ(machine.files.calls(FileCall::open) + machine.files.calls(FileCall::create) +
                  machine.files.calls(FileCall::status),
              0);
}

TEST(ReadOnlyFolder, NoFileIsCreatedInItOrDeletedFromIt) {
    TemporaryFolder folder;
    FakeMachine machine;
    Program& p = machine.program;
    ASSERT_EQ(::mkdir("ro", 0755), 0);
    writeFile("ro/OLD.TXT", "abc");
    // The folder is locked only after the file is in it, because an ordinary user could not create
    // one there afterwards.
    ASSERT_EQ(::chmod("ro", 0555), 0);

    // As on a write-protected disk, also for root, whom the system would let through.
    EXPECT_EQ(errorOf([&] { openBinary(p, "ro/kitvu.fnt", 1); }), 70);
    EXPECT_FALSE(fileExists("ro/kitvu.fnt"));
    // The folder's protection gives 70, whereas a file that is itself read-only gives 75.
    EXPECT_EQ(errorOf([&] { deleteFile(p, "ro/OLD.TXT"); }), 70);
    EXPECT_TRUE(fileExists("ro/OLD.TXT"));
    EXPECT_TRUE(p.files.empty());

    // Its existing files are not protected by the folder: they open and take writes.
    openBinary(p, "ro/OLD.TXT", 2);
    writeByte(p, 2, 'X');
    EXPECT_EQ(readFile("ro/OLD.TXT"), "Xbc");
}

}  // namespace
}  // namespace kitvu::test
