// Keys as a DOS keyboard delivers them: one byte for a key with a character code, or code 0
// followed by the scan code for a key without one. The scan codes the program and its key
// sources share are named here.
#pragma once

#include <string>

namespace kitvu::dosKey {

inline constexpr int shiftTab = 15;
inline constexpr int f1 = 59;  // F1..F10 are 59..68
inline constexpr int f11 = 133;
inline constexpr int f12 = 134;
inline constexpr int home = 71;
inline constexpr int up = 72;
inline constexpr int pageUp = 73;
inline constexpr int left = 75;
inline constexpr int right = 77;
inline constexpr int end = 79;
inline constexpr int down = 80;
inline constexpr int pageDown = 81;
inline constexpr int insert = 82;
inline constexpr int del = 83;

// The two-character key of a scan code.
inline std::string scanKey(int scanCode) {
    return std::string(1, '\0') + static_cast<char>(scanCode);
}

}  // namespace kitvu::dosKey
