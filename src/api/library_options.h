// The library's options: the option table's names of `kitvu render` without their dashes, each
// "NAME=VALUE" or "NAME" ('_' for '-'), parsed exactly as the command line parses
// --NAME=VALUE, so that a value means the same and a wrong one is said in the same words.
#pragma once

#include <span>
#include <string>

#include "options/option_table.h"

namespace kitvu {

struct LibraryRequest {
    RenderRequest request;
    std::string error;  // non-empty: the option error, and no request
};

LibraryRequest parseLibraryOptions(std::span<const std::string> options);

// The options settled as for output into a file: the width 80 unless given, a vertical page
// unbounded unless given, and text in 24-bit colour with color=always, else plain.
struct SettledLibraryOptions {
    RenderOptions options;
    std::string error;
};
SettledLibraryOptions settleLibraryOptions(const RenderRequest& request);

}  // namespace kitvu
