// Whose file a save may replace, and where: the system's answer for this user decides, as it
// would for an open for writing, and a link at the output name is written through.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "core/file_access.h"
#include "support/fault_injecting_files.h"

namespace kitvu::test {
namespace {

constexpr int artLength = 810;
constexpr uid_t nobody = 65534;

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The error number of `action`, run in a child process as the user and group nobody with no
// other groups; -1 where the child could not take that identity.
int asNobody(const std::function<int()>& action) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0) {
            ::_exit(255);
        }
        ::_exit(action());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}

struct Identity {
    std::string bytes;
    uid_t owner;
    mode_t mode;
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return {readFile(path), info.st_uid, info.st_mode & 07777};
}

// Run as root, the save of each case runs as another user, in a folder that user may write: a
// folder of theirs, or a shared one with the sticky bit (as /tmp). Root's file there is
// replaced only where that user may write it, and then in place: it stays root's, with its
// mode.
TEST(SaveRights, AnotherUsersFileIsReplacedOnlyWhereTheSystemLetsThisUserWriteIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "runs as root only: the save must run as another user";
    }
    struct Case {
        const char* what;
        bool sticky;  // a shared folder 1777; else the other user's own folder
        mode_t mode;  // of root's TEMP.TXT
        int number;
    };
    const Case cases[] = {
        {"root's 0644 file in the user's folder", false, 0644, 75},
        {"root's 0600 file, not even readable", false, 0600, 75},
        {"root's 0444 file", false, 0444, 75},
        {"root's 0666 file in the user's folder", false, 0666, 0},
        {"root's 0644 file in a sticky folder", true, 0644, 75},
        {"root's 0666 file in a sticky folder", true, 0666, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        ::chmod(".", 0755);
        std::filesystem::create_directory("D");
        if (c.sticky) {
            ::chmod("D", 01777);
        } else {
            ASSERT_EQ(::chown("D", nobody, nobody), 0);
        }
        writeFile("D/TEMP.TXT", "data\n");
        ::chmod("D/TEMP.TXT", c.mode);
        const Identity before = identityOf("D/TEMP.TXT");

        EXPECT_EQ(asNobody([] {
                      FaultyMachine machine;
                      return saveArt(machine.program, "D/TEMP.TXT", artLength);
                  }),
                  c.number);

        const Identity after = identityOf("D/TEMP.TXT");
        if (c.number == 0) {
            EXPECT_EQ(after, (Identity{std::string(artLength, '+'), 0, c.mode}));
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(namesIn("D"), std::set<std::string>{"TEMP.TXT"});
    }
}

mode_t kindOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// The file a link leads to gets the art, replaced in its own folder, and every link on the way
// stays a link; nothing is left beside the link or the file.
TEST(SaveRights, ALinkAtTheOutputNameIsWrittenThroughAndStays) {
    struct Case {
        const char* what;
        const char* link;
        const char* leadsTo;
        const char* file;  // where the art lands
    };
    const Case cases[] = {
        {"a link to a file beside it", "TEMP.TXT", "target.txt", "target.txt"},
        {"a link to a file in another folder", "TEMP.TXT", "far/away.txt", "far/away.txt"},
        {"a link to a link", "TEMP.TXT", "hop", "far/away.txt"},
        {"a link by its full name", "TEMP.TXT", "", "far/away.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        std::filesystem::create_directory("far");
        writeFile("target.txt", "old");
        writeFile("far/away.txt", "old");
        ::chmod("far/away.txt", 0640);
        ASSERT_EQ(::symlink("far/away.txt", "hop"), 0);
        const std::string leadsTo = *c.leadsTo != '\0'
                                        ? std::string(c.leadsTo)
                                        : std::filesystem::absolute("far/away.txt").string();
        ASSERT_EQ(::symlink(leadsTo.c_str(), c.link), 0);
        FaultyMachine machine;

        EXPECT_EQ(saveArt(machine.program, c.link, artLength), 0);

        EXPECT_EQ(kindOf(c.link), S_IFLNK);
        EXPECT_EQ(kindOf("hop"), S_IFLNK);
        EXPECT_EQ(readFile(c.file), std::string(artLength, '+'));
        for (const char* other : {"target.txt", "far/away.txt"}) {
            if (std::string(other) != c.file) {
                EXPECT_EQ(readFile(other), "old");
            }
        }
        EXPECT_EQ(identityOf("far/away.txt").mode, 0640U);
        EXPECT_EQ(namesIn("."), (std::set<std::string>{"TEMP.TXT", "far", "hop", "target.txt"}));
        EXPECT_EQ(namesIn("far"), std::set<std::string>{"away.txt"});
    }
}

// A link that leads to no file, in a circle or to a folder is refused as a folder's name is:
// nothing is created through it, and it stays as it was.
TEST(SaveRights, ALinkThatLeadsToNoFileIsRefusedAndStays) {
    struct Case {
        const char* what;
        const char* leadsTo;
    };
    const Case cases[] = {
        {"a dangling link", "missing.txt"},
        {"a link into a missing folder", "gone/missing.txt"},
        {"a link to itself", "TEMP.TXT"},
        {"a link to a folder", "sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        std::filesystem::create_directory("sub");
        ASSERT_EQ(::symlink(c.leadsTo, "TEMP.TXT"), 0);
        FaultyMachine machine;

        EXPECT_EQ(saveArt(machine.program, "TEMP.TXT", artLength), 75);

        EXPECT_TRUE(machine.program.files.empty());
        EXPECT_EQ(kindOf("TEMP.TXT"), S_IFLNK);
        EXPECT_EQ(namesIn("."), (std::set<std::string>{"TEMP.TXT", "sub"}));
        EXPECT_TRUE(namesIn("sub").empty());
    }
}

}  // namespace
}  // namespace kitvu::test
