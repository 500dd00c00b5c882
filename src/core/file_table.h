// The open files, keyed by file number 1..255, as file access keeps them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/system_files.h"

namespace kitvu {

struct OpenFile {
    std::int16_t number = 0;
    int handle = -1;
    std::string path;  // as completePath gave it; identifies the file for "already open"
    OpenAccess access = OpenAccess::readWrite;
    std::int32_t position = 0;  // 0 = first byte; the interface counts from 1
    // A file opened to replace `path`: the temporary file beside it that the bytes go to, which
    // takes the place of `path` only when commitReplacement is called. Empty for other files.
    std::string temporaryPath;
    // Which file is open, so that no other spelling of its name (a link, another path) is taken
    // for a file that is free: 0 and 0 when the system does not say.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // A replacement for a file with other names (hard links): the old file is rewritten in
    // place on commit, so that every name keeps showing it. The old file's identity, to make
    // sure it is still the one that was looked at.
    bool rewriteInPlace = false;
    std::uint64_t oldDevice = 0;
    std::uint64_t oldInode = 0;
};

using FileTable = std::map<std::int16_t, OpenFile>;

}  // namespace kitvu
