// The numbers of the errors the program can raise, named once. Each number is what the report
// says and what a caller compares against; errorMessage gives its text.
#pragma once

#include <cstdint>

namespace kitvu::errorNumber {

inline constexpr std::int16_t illegalFunctionCall = 5;
inline constexpr std::int16_t badFileNameOrNumber = 52;
inline constexpr std::int16_t fileNotFound = 53;
inline constexpr std::int16_t fileAlreadyOpen = 55;
inline constexpr std::int16_t deviceIoError = 57;
inline constexpr std::int16_t diskFull = 61;
inline constexpr std::int16_t badRecordNumber = 63;
inline constexpr std::int16_t badFileName = 64;
inline constexpr std::int16_t tooManyFiles = 67;
inline constexpr std::int16_t deviceUnavailable = 68;
inline constexpr std::int16_t permissionDenied = 70;
inline constexpr std::int16_t diskNotReady = 71;
inline constexpr std::int16_t diskMediaError = 72;
inline constexpr std::int16_t pathFileAccessError = 75;
inline constexpr std::int16_t pathNotFound = 76;

}  // namespace kitvu::errorNumber
