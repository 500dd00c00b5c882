/*
 * Opens zlib by its shared object name, calls one of its functions through a typed pointer, then
 * checks that a missing library or symbol yields null and a problem text naming it.
 */
#include "platform/libraries/runtime_library.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kitvu {
namespace {

TEST(RuntimeLibrary, OpensALibraryAndGivesItsFunctionsTyped) {
    RuntimeLibrary zlib = RuntimeLibrary::open("libz.so.1");
    ASSERT_TRUE(zlib.opened()) << zlib.problem();
    using Adler32 = unsigned long (*)(unsigned long, const unsigned char*, unsigned);
    const auto adler32 = zlib.symbol<Adler32>("adler32");
    ASSERT_NE(adler32, nullptr);
    const unsigned char text[] = {'a', 'b', 'c'};
    // Adler-32 of "abc" from 1: the running sum goes 98, 196, 295 (0x127), and those three add up
    // to 589 (0x24d), the upper half.
    EXPECT_EQ(adler32(1, text, 3), 0x024d0127u);
    EXPECT_EQ(zlib.problem(), "");
}

TEST(RuntimeLibrary, KeepsTheReasonOfAFailure) {
    RuntimeLibrary missing = RuntimeLibrary::open("libkitvu-no-such-library.so.9");
    EXPECT_FALSE(missing.opened());
    EXPECT_NE(missing.problem().find("libkitvu-no-such-library.so.9"), std::string::npos)
        << missing.problem();
    EXPECT_EQ(missing.symbol<void (*)()>("anything"), nullptr);

    RuntimeLibrary zlib = RuntimeLibrary::open("libz.so.1");
    EXPECT_EQ(zlib.symbol<void (*)()>("kitvu_no_such_function"), nullptr);
    EXPECT_NE(zlib.problem().find("kitvu_no_such_function"), std::string::npos) << zlib.problem();
}

}  // namespace
}  // namespace kitvu
