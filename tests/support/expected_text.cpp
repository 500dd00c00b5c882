/*
 * Compares a text byte for byte with a file under KITVU_TEST_DATA, or writes that file when
 * recording.
 */
#include "support/expected_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kitvu::test {

void expectSameAsFile(const std::string& dataPath, const std::string& actual) {
    const std::filesystem::path file = std::filesystem::path(KITVU_TEST_DATA) / dataPath;
    // Being set is enough, whatever the value, and a recording run compares nothing.
    if (std::getenv("KITVU_RECORD_GOLDEN") != nullptr) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    // ASSERT_TRUE leaves only this function; the calling test goes on.
    ASSERT_TRUE(in) << file << " is missing: KITVU_RECORD_GOLDEN=1 writes it";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str())
        << "differs from " << file << " (KITVU_RECORD_GOLDEN=1 writes it anew)";
}

}  // namespace kitvu::test
