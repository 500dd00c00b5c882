/*
 * Runs the module search over lists of candidate paths, with the real built module, paths that do
 * not exist and a text file posing as a library. Each search gets a ModuleKind for its wording and
 * a callback that accepts or refuses the table found. A result carries either a table and an empty
 * problem, or a null table and the reason.
 */
#include "platform/modules/module_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/typefaces/typeface_module.h"

namespace kitvu {
namespace {

const std::string builtModule = std::string(KITVU_BUILD_DIR) + "/kitvu-typefaces.so";

// The strings end up in the messages checked below: the first starts the load and build failures,
// the third starts the "is not at" message and the last closes it.
const ModuleKind typefaces{"the typeface module", KITVU_TYPEFACE_ENTRY,
                           "the typeface module kitvu-typefaces.so", " (a package brings it)"};

bool anyTable(const kitvu_typeface_table&) {
    return true;
}

bool noTable(const kitvu_typeface_table&) {
    return false;
}

// A file at a module's place that is no library at all.
std::string notALibrary() {
    // The process id keeps test processes that run side by side from sharing the file.
    const std::string path =
        ::testing::TempDir() + "kitvu-not-a-module-" + std::to_string(::getpid()) + ".so";
    std::ofstream(path) << "not a shared object\n";
    return path;
}

TEST(ModuleLoader, PassesOverPlacesWithoutTheFileAndKeepsTheFirstThatLoads) {
    const FoundModule<kitvu_typeface_table> found = findModule<kitvu_typeface_table>(
        {"/nonexistent/kitvu-typefaces.so", builtModule}, typefaces, &anyTable);
    ASSERT_NE(found.table, nullptr) << found.problem;
    EXPECT_EQ(found.table->version, KITVU_TYPEFACE_TABLE_VERSION);
    EXPECT_EQ(found.problem, "");
}

TEST(ModuleLoader, SaysWhereItLookedWhenNoPlaceHoldsTheFile) {
    const auto found = findModule<kitvu_typeface_table>({"/nonexistent/a.so", "/nonexistent/b.so"},
                                                        typefaces, &anyTable);
    EXPECT_EQ(found.table, nullptr);
    EXPECT_EQ(found.problem,
              "the typeface module kitvu-typefaces.so is not at /nonexistent/a.so nor at "
              "/nonexistent/b.so (a package brings it)");
}

TEST(ModuleLoader, KeepsTheFirstReasonOfAFileThatIsThereAndDoesNotLoad) {
    const std::string broken = notALibrary();
    const auto found =
        findModule<kitvu_typeface_table>({broken, "/nonexistent/b.so"}, typefaces, &anyTable);
    EXPECT_EQ(found.table, nullptr);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // what the loader says after it must name the file.
    EXPECT_EQ(found.problem.rfind("the typeface module cannot be loaded: ", 0), 0u)
        << found.problem;
    EXPECT_NE(found.problem.find(broken), std::string::npos) << found.problem;

    // A module further on that loads is still found; the reason goes with the failure only.
    const auto later =
        findModule<kitvu_typeface_table>({broken, builtModule}, typefaces, &anyTable);
    EXPECT_NE(later.table, nullptr) << later.problem;
    EXPECT_EQ(later.problem, "");
    ::unlink(broken.c_str());
}

TEST(ModuleLoader, RefusesATableThatThisBuildDoesNotAccept) {
    // The library itself loads here, so the refusal comes from the callback alone and the message
    // names the path that was tried.
    const auto found = findModule<kitvu_typeface_table>({builtModule}, typefaces, &noTable);
    EXPECT_EQ(found.table, nullptr);
    EXPECT_EQ(found.problem,
              "the typeface module " + builtModule + " is of another build of kitvu");
}

}  // namespace
}  // namespace kitvu
