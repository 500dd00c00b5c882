// The output name may lead to a file that is no regular file, or to the open font under another
// spelling: neither may be replaced by a rename.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/file_access.h"
#include "support/fault_injecting_files.h"

namespace kitvu::test {
namespace {

constexpr int artLength = 810;

std::set<std::string> namesHere() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

mode_t kindOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

TEST(SpecialFiles, AFifoWithAReaderReceivesTheArtAndStaysAFifo) {
    TemporaryFolder folder;
    FaultyMachine machine;
    ASSERT_EQ(::mkfifo("TEMP.TXT", 0644), 0);
    const int reader = ::open("TEMP.TXT", O_RDONLY | O_NONBLOCK);  // the pipe holds the art
    ASSERT_GE(reader, 0);

    EXPECT_EQ(saveArt(machine.program, "TEMP.TXT", artLength), 0);

    char received[2 * artLength] = {};
    EXPECT_EQ(::read(reader, received, sizeof received), artLength);
    EXPECT_EQ(std::string(received, artLength), std::string(artLength, '+'));
    ::close(reader);
    EXPECT_EQ(kindOf("TEMP.TXT"), S_IFIFO);
    EXPECT_EQ(namesHere(), std::set<std::string>{"TEMP.TXT"});
}

TEST(SpecialFiles, AFifoWithoutAReaderIsADeviceUnavailableAtOnce) {
    TemporaryFolder folder;
    FaultyMachine machine;
    ASSERT_EQ(::mkfifo("TEMP.TXT", 0644), 0);

    EXPECT_EQ(saveArt(machine.program, "TEMP.TXT", artLength), 68);

    EXPECT_TRUE(machine.program.files.empty());
    EXPECT_EQ(kindOf("TEMP.TXT"), S_IFIFO);
    EXPECT_EQ(namesHere(), std::set<std::string>{"TEMP.TXT"});
}

// As root a rename would turn the system's device node into a regular file for every program;
// the device is made in the test folder, so that nothing of the machine's is at stake.
TEST(SpecialFiles, ADeviceIsWrittenInPlaceAndStaysADevice) {
    TemporaryFolder folder;
    FaultyMachine machine;
    std::string device = "/dev/null";
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod("null", S_IFCHR | 0666, ::makedev(1, 3)), 0);
        device = "null";
    }

    EXPECT_EQ(saveArt(machine.program, device, artLength), 0);

    EXPECT_EQ(kindOf(device), S_IFCHR);
    EXPECT_EQ(namesHere(),
              (device == "null" ? std::set<std::string>{"null"} : std::set<std::string>{}));
}

// The font is opened as the program opens it, then the output is named by every other way to
// reach it: each is the open font file (55), and the font keeps every byte.
TEST(SpecialFiles, TheFontIsNeverReplacedThroughAnotherSpellingOfItsName) {
    struct Case {
        const char* what;
        const char* fontName;  // as the font was opened, from x/w
        const char* typed;     // the output name typed, from x/w
    };
    const Case cases[] = {
        {"the font's real name, the font opened through a link", "../link.fnt", "../real.fnt"},
        {"a link to the font", "../real.fnt", "../link.fnt"},
        {"a hard link to the font", "../real.fnt", "../hard.fnt"},
        {"the font's name from another folder", "../real.fnt", "../../x/real.fnt"},
        {"a link in a folder that is a link", "../real.fnt", "../../y/real.fnt"},
    };
    for (const bool elsewhere : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (elsewhere ? ", found elsewhere" : ", --font"));
            TemporaryFolder folder;
            FaultyMachine machine;
            std::filesystem::create_directories("x/w");
            writeFile("x/real.fnt", "the font");
            ASSERT_EQ(::symlink("real.fnt", "x/link.fnt"), 0);
            ASSERT_EQ(::link("x/real.fnt", "x/hard.fnt"), 0);
            ASSERT_EQ(::symlink("x", "y"), 0);
            ASSERT_EQ(::chdir("x/w"), 0);
            if (elsewhere) {
                openForReading(machine.program, c.fontName, 1);
            } else {
                openBinary(machine.program, c.fontName, 1);
            }

            EXPECT_EQ(saveArt(machine.program, c.typed, artLength), 55);
            EXPECT_EQ(errorOf([&] { deleteFile(machine.program, c.typed); }), 55);

            closeAllFiles(machine.program);
            EXPECT_EQ(readFile("../real.fnt"), "the font");
            EXPECT_EQ(kindOf("../link.fnt"), S_IFLNK);
        }
    }
}

}  // namespace
}  // namespace kitvu::test
