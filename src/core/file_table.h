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
};

using FileTable = std::map<std::int16_t, OpenFile>;

}  // namespace kitvu
