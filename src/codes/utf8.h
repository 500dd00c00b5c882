// UTF-8, the one codec of the program and its tools. Decoding is strict (RFC 3629): no overlong
// forms, no surrogates, nothing above U+10FFFF; a sequence that stops short at the end of the
// input is told apart from a broken one, so that a reader of a stream can wait for the rest.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kitvu::utf8 {

enum class Status {
    ok,         // `character` holds the decoded value, `length` bytes were used
    invalid,    // the first `length` bytes (at least 1) form no character: skip them
    truncated,  // the input ends inside a sequence that may still be completed
};

struct Decoded {
    Status status = Status::invalid;
    char32_t character = 0;
    std::size_t length = 0;
};

// Decodes the first character of `bytes`, which must not be empty.
Decoded decodeFirst(std::string_view bytes);

// Appends the encoding of `character` (a scalar value) to `out`.
void append(std::string& out, char32_t character);

inline std::string encode(char32_t character) {
    std::string out;
    append(out, character);
    return out;
}

}  // namespace kitvu::utf8
