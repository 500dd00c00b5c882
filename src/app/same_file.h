// Whether two names lead to the same file, so that one file the program reads or writes is
// never taken for another (a screenshot over the font or the text art).
#pragma once

#include <string>

namespace kitvu {

// True when both names lead to one existing file (through links too), or, where one of them
// does not exist yet, when both come to the same full path.
bool namesSameFile(const std::string& first, const std::string& second);

}  // namespace kitvu
