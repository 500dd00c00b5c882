// What every fuzz target checks of the keys it sees: a key is one byte, or "\0" followed by a
// scan code. A failed check ends the run (libFuzzer keeps the input that did it).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kitvu::fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) {
        fail(what);
    }
}

inline void checkKey(const std::string& key) {
    check(key.size() == 1 || (key.size() == 2 && key[0] == '\0'),
          "a key is one byte or NUL and a scan code");
}

}  // namespace kitvu::fuzz
