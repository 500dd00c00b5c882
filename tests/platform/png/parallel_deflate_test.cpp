// The zlib stream made of pieces compressed apart: whole again through zlib's own inflate,
// and the same bytes on one thread as on several.
#include "platform/png/parallel_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace kitvu {
namespace {

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& input, int threads,
                                   std::size_t zerosAfter) {
    std::vector<std::uint8_t> out;
    ParallelDeflate deflate(
        [&out](const std::uint8_t* bytes, std::size_t length) {
            out.insert(out.end(), bytes, bytes + length);
        },
        threads);
    // In uneven pieces, as rows come.
    for (std::size_t at = 0; at < input.size(); at += 70001) {
        EXPECT_TRUE(
            deflate.add(input.data() + at, std::min<std::size_t>(70001, input.size() - at)));
    }
    EXPECT_TRUE(deflate.addZeros(zerosAfter));
    EXPECT_TRUE(deflate.finish());
    return out;
}

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& stream, std::size_t size) {
    std::vector<std::uint8_t> out(size + 1);
    uLongf length = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())),
              Z_OK);
    out.resize(length);
    return out;
}

TEST(ParallelDeflate, PiecesOnSeveralThreadsMakeOneStreamOfTheSameBytesAsOneThread) {
    // Pieces of art that compresses little (random bytes) and much (a repeated pattern), and
    // the zeros of repeated rows, across several pieces' edges.
    std::vector<std::uint8_t> input;
    std::mt19937 random(7);
    for (int part = 0; part < 5; ++part) {
        for (std::size_t i = 0; i < 700000; ++i) {
            input.push_back(part % 2 == 0 ? static_cast<std::uint8_t>(random())
                                          : static_cast<std::uint8_t>("kitvu art"[i % 9]));
        }
    }
    const std::size_t zeros = 1500000;
    const std::vector<std::uint8_t> one = deflated(input, 1, zeros);
    const std::vector<std::uint8_t> several = deflated(input, 4, zeros);
    EXPECT_TRUE(one == several);
    std::vector<std::uint8_t> whole = input;
    whole.resize(input.size() + zeros, 0);
    EXPECT_TRUE(inflated(several, whole.size()) == whole);
    EXPECT_LT(several.size(), input.size());
}

TEST(ParallelDeflate, NothingAndASmallInputAreStreamsToo) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{5000}}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> input(size, 0x5A);
        const std::vector<std::uint8_t> stream = deflated(input, 4, 0);
        EXPECT_TRUE(inflated(stream, size) == input);
    }
}

}  // namespace
}  // namespace kitvu
