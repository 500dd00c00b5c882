// Runs the kitvu program (or any command) as a child process in the current folder, in a
// session of its own without a controlling terminal, with
// standard input from given bytes (through a file, so that it counts as redirected) and the
// standard streams captured.
#pragma once

#include <string>
#include <vector>

namespace kitvu::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Standard input is `input` through a file, or /dev/null when `input` is empty and
// `inputFromNull` is set.
ProcessResult runProcess(const std::vector<std::string>& command, const std::string& input = "",
                         bool inputFromNull = true);

// runProcess of the kitvu program built with the tests.
ProcessResult runKitvu(const std::vector<std::string>& arguments, const std::string& input = "",
                       bool inputFromNull = true);

}  // namespace kitvu::test
