/*
 * Builds a throwaway folder tree for each search and checks which font file findFont picks from
 * the option, the current folder, $KITVU_FONT, the program's own folder and the installed data
 * folder. The tree changes the current folder and the environment of the whole process, so one
 * tree must be gone before the next is made. The last tests check the help text against the same
 * order of places and the path of the running program.
 */
#include "platform/places/font_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/places/install_dirs.h"

namespace kitvu {
namespace {

namespace fs = std::filesystem;

// A private tree: the current folder `work`, an installed program `prefix/bin/kitvu` with the
// data folder it looks at, and a free-standing font for $KITVU_FONT. The current folder and
// $KITVU_FONT are put back when the tree goes.
class Tree {
  public:
    Tree() {
        char pattern[] = "/tmp/kitvu-font-search-XXXXXX";
        // mkdtemp writes the final name into its argument, so the pattern has to be a writable
        // array and not a string literal.
        root_ = ::mkdtemp(pattern);
        fs::create_directories(work());
        fs::create_directories(program().parent_path());
        // Taken before the move into the tree, or there would be no way back to the starting
        // folder.
        saved_ = fs::current_path();
        fs::current_path(work());
        ::unsetenv("KITVU_FONT");
    }
    ~Tree() {
        // Leaves the tree before it is deleted, so that the process is not left in a folder that
        // no longer exists.
        fs::current_path(saved_);
        ::unsetenv("KITVU_FONT");
        fs::remove_all(root_);
    }
    fs::path work() const { return root_ / "work"; }
    fs::path program() const { return root_ / "prefix" / "bin" / "kitvu"; }
    fs::path besideProgram() const { return program().parent_path() / "kitvu.fnt"; }
    fs::path installed() const {
        // The data folder is given relative to the program's folder; normalizing folds any ".."
        // steps, so that the path works without the folders they pass through.
        return (program().parent_path() / install_dirs::dataFromProgram / "kitvu.fnt")
            .lexically_normal();
    }
    fs::path elsewhere() const { return root_ / "elsewhere.fnt"; }

  private:
    fs::path root_;
    fs::path saved_;
};

// A kitvu installed on this machine under the configured prefix is found by every search that
// finds nothing else.
bool installedHere() {
    return fs::exists(fs::path(install_dirs::installedData) / "kitvu.fnt") ||
           fs::exists(fs::path(install_dirs::packageData) / "kitvu.fnt");
}

// Makes missing parent folders too. The four bytes are no real font, which is enough because these
// tests only look at which path is chosen.
void makeFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "font";
}

TEST(FontSearch, TheFirstPlaceThatHoldsAFontWins) {
    // The enumerators double as indexes into the expected paths below, so both must keep the same
    // order.
    enum Place { option, current, environment, beside, installed };
    struct Case {
        const char* name;
        std::vector<Place> present;
        Place expected;
    };
    // Each case drops the winner of the case before it, so every place wins once with all the
    // lower ones still present.
    const Case cases[] = {
        {"--font over all", {option, current, environment, beside, installed}, option},
        {"the current folder over the rest", {current, environment, beside, installed}, current},
        {"$KITVU_FONT over the program's places", {environment, beside, installed}, environment},
        {"beside the program over the data folder", {beside, installed}, beside},
        {"the installed data folder last", {installed}, installed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so that no file or variable of an earlier case can win.
        Tree tree;
        std::string fontOption;
        for (Place place : c.present) {
            switch (place) {
                case option:
                    fontOption = "given.fnt";  // need not exist: the caller says what is wrong
                    break;
                case current:
                    makeFile(tree.work() / "kitvu.fnt");
                    break;
                case environment:
                    makeFile(tree.elsewhere());
                    ::setenv("KITVU_FONT", tree.elsewhere().c_str(), 1);
                    break;
                case beside:
                    makeFile(tree.besideProgram());
                    break;
                case installed:
                    makeFile(tree.installed());
                    break;
            }
        }
        // The last entry is a filler: the installed font is compared as a file further down, not
        // by its path.
        const std::string expected[] = {"given.fnt", "kitvu.fnt", tree.elsewhere().string(),
                                        tree.besideProgram().string(), ""};
        const auto found = findFont(fontOption, tree.program().string());
        ASSERT_TRUE(found.has_value());
        if (c.expected == installed) {
            // The search may spell this path with ".." steps where installed() has folded them, so
            // the two are compared as files.
            EXPECT_TRUE(fs::equivalent(found->path, tree.installed()));
        } else {
            EXPECT_EQ(found->path, expected[c.expected]);
        }
        EXPECT_EQ(found->inCurrentFolder, c.expected == current);
    }
}

TEST(FontSearch, AnEmptyFontInTheCurrentFolderStillWinsAsTheProgramsOwnFile) {
    Tree tree;
    // Opening the stream creates the file with no bytes in it, while the font beside the program
    // has some. The empty one must win all the same.
    std::ofstream(tree.work() / "kitvu.fnt");
    makeFile(tree.besideProgram());
    const auto found = findFont("", tree.program().string());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, "kitvu.fnt");
    EXPECT_TRUE(found->inCurrentFolder);
}

TEST(FontSearch, PlacesThatHoldNoReadableFontAreSkipped) {
    Tree tree;
    ::setenv("KITVU_FONT", (tree.work() / "missing.fnt").c_str(), 1);
    fs::create_directories(tree.besideProgram());  // a folder of that name is no font
    // On a machine with kitvu installed the search would rightly find that font, so the empty
    // result is checked only without one.
    if (!installedHere()) {
        EXPECT_FALSE(findFont("", tree.program().string()).has_value());
    }

    // The missing file and the folder named kitvu.fnt are still in place, so the search has to
    // pass both to get here.
    makeFile(tree.installed());
    const auto found = findFont("", tree.program().string());
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(fs::equivalent(found->path, tree.installed()));
}

TEST(FontSearch, WithoutTheProgramsPathOnlyTheOptionTheFolderAndTheEnvironmentCount) {
    Tree tree;
    if (!installedHere()) {
        EXPECT_FALSE(findFont("", "").has_value());
    }
    makeFile(tree.elsewhere());
    ::setenv("KITVU_FONT", tree.elsewhere().c_str(), 1);
    // An empty program path takes away the places derived from it, leaving $KITVU_FONT as the one
    // that holds a font.
    const auto found = findFont("", "");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, tree.elsewhere().string());
}

TEST(FontSearch, TheHelpNamesEveryPlaceInOrder) {
    Tree tree;
    ::setenv("KITVU_FONT", "/somewhere/my.fnt", 1);
    const std::string help = fontSearchHelp(tree.program().string());
    const std::string places[] = {"--font=FILE", "kitvu.fnt in the current folder",
                                  "/somewhere/my.fnt", tree.besideProgram().string(),
                                  install_dirs::installedData};
    std::size_t from = 0;
    for (const std::string& place : places) {
        SCOPED_TRACE(place);
        // Each search starts after the previous match, so a place that is named too early in the
        // text is not found and the order is checked too.
        const std::size_t at = help.find(place, from);
        ASSERT_NE(at, std::string::npos);
        from = at + place.size();
    }
    EXPECT_NE(help.find("cmake --build"), std::string::npos);
}

TEST(FontSearch, TheRunningProgramIsFound) {
    const std::string self = runningExecutable();
    ASSERT_FALSE(self.empty());
    // The kernel's link leads to the running file, so this holds however the returned path is
    // spelled.
    EXPECT_TRUE(fs::equivalent(self, "/proc/self/exe"));
}

}  // namespace
}  // namespace kitvu
