// Writing everything to a descriptor (one buffer or several pieces), and waits in whole
// milliseconds.
#include "platform/posix/posix_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace kitvu {
namespace {

// A positive wait must not shrink to zero, which would turn a wait into a busy poll: 0.0001 s is
// 0.1 ms and becomes 1, and 1000.5 ms becomes 1001, while 0.3 s stays exactly 300. The cap also
// keeps 1e12 s within the range of an int.
TEST(PosixIo, AWaitIsRoundedUpToWholeMillisecondsAndCappedAtAnHour) {
    const struct {
        double seconds;
        int milliseconds;
    } cases[] = {
        {-1.0, 0}, {0.0, 0}, {0.0001, 1}, {0.3, 300}, {1.0005, 1001}, {1e12, 3'600'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(posixIo::waitMilliseconds(c.seconds), c.milliseconds);
    }
}

TEST(PosixIo, AFullDescriptorIsGivenUpOnOrWaitedForUntilEverythingIsWritten) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    const std::string bytes(1 << 20, 'x');  // more than a pipe holds
    // Nobody reads yet, so the pipe fills and the default mode returns false. What was written
    // before that stays in the pipe for the reader below.
    EXPECT_FALSE(posixIo::writeAll(ends[1], bytes.data(), bytes.size()));
    std::size_t read = 0;
    std::thread reader([&] {
        char buffer[4096];
        // The bound is not reached, because the first write was cut short; the loop ends on the
        // zero that read gives once the write end is closed. While the pipe is empty the
        // non-blocking read returns -1 and the loop tries again.
        while (read < 2 * bytes.size()) {
            const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
            if (got > 0) {
                read += static_cast<std::size_t>(got);
            } else if (got == 0) {
                return;
            }
        }
    });
    EXPECT_TRUE(posixIo::writeAll(ends[1], bytes.data(), bytes.size(), posixIo::WhenFull::wait));
    ::close(ends[1]);
    // The write end has to be closed before this join, or the reader would not see the end of the
    // data. The join also makes the later look at the count free of a race.
    reader.join();
    ::close(ends[0]);
    EXPECT_GT(read, bytes.size());  // the part written before giving up, and all of the rest
}

TEST(PosixIo, PiecesCutAnywhereByAFullPipeArriveWholeAndInOrder) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    // Empty pieces, and pieces that the pipe's room ends inside of, whose bytes tell where
    // in which piece they are.
    std::vector<std::string> pieces;
    std::string whole;
    for (const std::size_t size : {std::size_t{0}, std::size_t{70'000}, std::size_t{0},
                                   std::size_t{1}, std::size_t{300'001}, std::size_t{65'536}}) {
        std::string piece;
        for (std::size_t at = 0; at < size; ++at) {
            // The letter moves on every 997 bytes and starts one further in each piece: byte 997
            // of piece 1 is 'a' + (1 + 1), a 'c'. A lost, repeated or swapped stretch therefore
            // changes the text.
            piece += static_cast<char>('a' + (pieces.size() + at / 997) % 26);
        }
        whole += piece;
        pieces.push_back(std::move(piece));
    }
    // The vectors point into the strings, so the pieces must stay unchanged until the write
    // returns.
    std::vector<iovec> vectors;
    for (std::string& piece : pieces) {
        vectors.push_back(iovec{piece.data(), piece.size()});
    }
    std::string read;
    std::thread reader([&] {
        char buffer[1000];
        for (;;) {
            const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
            if (got > 0) {
                read.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0) {
                return;
            }
        }
    });
    EXPECT_TRUE(posixIo::writeAllPieces(ends[1], vectors.data(), static_cast<int>(vectors.size()),
                                        posixIo::WhenFull::wait));
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    // The sizes are compared on their own, and the contents as a plain truth value, so that a
    // mismatch does not print 435,538 bytes.
    EXPECT_EQ(read.size(), whole.size());
    EXPECT_TRUE(read == whole);
}

}  // namespace
}  // namespace kitvu
