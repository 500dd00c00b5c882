// Two questions that a save asks of an existing name before it puts a new file in its place,
// answered by the system itself so that every writer of a file gets the same answer: may this
// user write the file, and where does a symbolic link of that name lead.
#pragma once

#include <string>

namespace kitvu::fileChecks {

// 0 when this process, with its effective ids, may write the file `path` (faccessat(2) with
// AT_EACCESS: owner, group, mode, a disk mounted read-only); else minus the errno.
int mayWrite(const std::string& path);

// Where `path` is a symbolic link, the absolute path of the file it finally leads to; empty
// for a name that is no link or that does not exist. The link is followed by an open of the
// name, so that the system's rules for links in shared folders (protected_symlinks) hold as for
// any other program. -ENOENT for a link that leads nowhere, -ELOOP for a loop.
int linkTarget(const std::string& path, std::string& target);

}  // namespace kitvu::fileChecks
