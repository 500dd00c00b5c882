// Stable numbers for the steps that can fail, printed in the location suffix of an error
// report. The driver's steps are numbered 10, 20, ... after their order; the operations they
// reach refine them where it helps to tell failures apart.
#pragma once

#include <cstdint>

namespace kitvu::step {

inline constexpr std::int16_t none = 0;
inline constexpr std::int16_t clearScreen = 60;
inline constexpr std::int16_t setScreenMode = 70;
inline constexpr std::int16_t openFont = 80;
inline constexpr std::int16_t fixedScreen = 100;
inline constexpr std::int16_t loadTitle = 101;
inline constexpr std::int16_t drawTitle = 102;
inline constexpr std::int16_t drawLabels = 111;
inline constexpr std::int16_t firstStrip = 110;
inline constexpr std::int16_t mainSelection = 120;
inline constexpr std::int16_t faceSelector = 121;
inline constexpr std::int16_t symbolSelector = 122;
inline constexpr std::int16_t nameEntry = 123;
inline constexpr std::int16_t openOutput = 132;
inline constexpr std::int16_t writeOutput = 133;
inline constexpr std::int16_t closeFiles = 140;

}  // namespace kitvu::step
