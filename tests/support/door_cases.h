// The table of cases that every door to the renderer must draw alike (tests/doors/cases.tsv):
// each case's options as the library takes them, and as the command line takes them.
#pragma once

#include <string>
#include <vector>

namespace kitvu::test {

struct DoorCase {
    std::string name;
    std::vector<std::string> options;  // NAME=VALUE or NAME
    std::string text;                  // unescaped, repeated as the case says
    std::string expect;                // art, missing, strict or option
};

std::vector<DoorCase> doorCases();

// The options as `kitvu render` arguments: --NAME=VALUE.
std::vector<std::string> commandLineOf(const DoorCase& doorCase);

}  // namespace kitvu::test
