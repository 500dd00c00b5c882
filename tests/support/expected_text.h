// Text compared with a file under tests/data/, or written there when KITVU_RECORD_GOLDEN is
// set, so that expected art can be made anew by a run and read in review.
#pragma once

#include <string>

namespace kitvu::test {

// Fails the test (naming the file and how to record it) when `actual` differs from the file.
void expectSameAsFile(const std::string& dataPath, const std::string& actual);

}  // namespace kitvu::test
