// Whether the terminal takes UTF-8: the user's locale as the C library reads it (LC_ALL, else
// LC_CTYPE, else LANG) names UTF-8 as its character set. Where that locale is not installed, its
// name decides ("en_US.UTF-8", "C.utf8"). The program's own locale is left as it is.
#pragma once

namespace kitvu {

bool localeIsUtf8();

}  // namespace kitvu
