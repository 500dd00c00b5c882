/*
 * Checks the table that turns an errno, together with the act that failed, into the program's
 * error number: first that no errno has two rows, then a sample of pairs.
 */
#include "core/system_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace kitvu {
namespace {

TEST(SystemErrors, EachErrnoHasOneRowAndOneReportPerAct) {
    std::set<int> seen;
    for (const SystemErrorRow& row : systemErrorTable()) {
        SCOPED_TRACE(std::strerror(row.error));
        // The second member is false for an errno already met, so a duplicate row fails here.
        EXPECT_TRUE(seen.insert(row.error).second);
    }
    struct Case {
        int error;
        FileAct act;
        std::int16_t number;
    };
    // The act matters too: ENOSPC gives 61 on write and rename but 67 on create.
    const Case cases[] = {
        {EIO, FileAct::write, 57},      {ENOSPC, FileAct::write, 61},
        {EDQUOT, FileAct::write, 61},   {ENOSPC, FileAct::create, 67},
        {ENOSPC, FileAct::rename, 61},  {EDQUOT, FileAct::rename, 61},
        {EMFILE, FileAct::open, 67},    {ENXIO, FileAct::open, 68},
        {EPIPE, FileAct::write, 57},    {EACCES, FileAct::rename, 75},
        {EROFS, FileAct::create, 70},   {ENOENT, FileAct::lookUp, 53},
        {EOVERFLOW, FileAct::read, 57}, {ENAMETOOLONG, FileAct::open, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(std::strerror(c.error)) + ", act " +
                     std::to_string(static_cast<int>(c.act)));
        EXPECT_EQ(errorNumberOfSystemError(c.error, c.act), c.number);
    }
}

}  // namespace
}  // namespace kitvu
