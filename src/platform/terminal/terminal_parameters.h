// The parts of a terminal control sequence (ESC [ parameters intermediates final), as both the
// key decoder and the probe read them, and its numeric parameters ("1;5" in ESC [ 1 ; 5 A):
// the numbers between the semicolons, an empty one counting as 0.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kitvu {

struct ControlSequence {
    enum Status {
        incomplete,  // the bytes end before the final byte: more may come
        broken,      // a byte that belongs in no control sequence stands at `end`
        complete,    // the final byte stands at `end`
    };
    Status status = incomplete;
    std::string_view parameters;  // the bytes 0x30..0x3F after the "["
    bool hasIntermediates =
        false;  // bytes 0x20..0x2F after the parameters (then any of 0x20..0x3F)
    std::size_t end = 0;
    char final = 0;
};

// Reads the sequence in `bytes` from `start`, just after its "[".
inline ControlSequence scanControlSequence(std::string_view bytes, std::size_t start) {
    ControlSequence sequence;
    std::size_t at = start;
    while (at < bytes.size() && bytes[at] >= 0x30 && bytes[at] <= 0x3f) {
        ++at;
    }
    sequence.parameters = bytes.substr(start, at - start);
    const std::size_t parametersEnd = at;
    // Parameter bytes after an intermediate ("4;-480" holds a "-") make a malformed sequence,
    // which still runs to its final byte: none of it is a key.
    while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x3f) {
        ++at;
    }
    sequence.hasIntermediates = at != parametersEnd;
    sequence.end = at;
    if (at >= bytes.size()) {
        return sequence;
    }
    sequence.final = bytes[at];
    sequence.status = sequence.final < 0x40 || sequence.final > 0x7e ? ControlSequence::broken
                                                                     : ControlSequence::complete;
    return sequence;
}

inline std::vector<int> parameterNumbers(std::string_view parameters) {
    std::vector<int> numbers{0};
    for (const char c : parameters) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
            // Capped, so that a flood of digits cannot overflow.
            numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    return numbers;
}

}  // namespace kitvu
