// The numeric parameters of a terminal control sequence ("1;5" in ESC [ 1 ; 5 A): the numbers
// between the semicolons, an empty one counting as 0.
#pragma once

#include <string_view>
#include <vector>

namespace kitvu {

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
