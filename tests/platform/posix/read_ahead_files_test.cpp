/*
 * Compares reads through a read-ahead layer with the same reads made directly on the files below
 * it, and counts how many calls reach them. Memory files hold the data; where calls are counted or
 * made to fail, a fault-injecting layer sits between them and the read-ahead layer. Data is laid
 * out so that a byte tells its position, and a read is turned into a string so that bytes, short
 * reads and errors compare alike. The later tests change or fail something between two reads of
 * the same range, to show that no outdated or failed result is given again.
 */
#include "platform/posix/read_ahead_files.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fault_injecting_files.h"
#include "support/memory_files.h"

namespace kitvu {
namespace {

using test::FaultInjectingFiles;
using test::FileCall;
using test::MemoryFiles;

// A file of `size` bytes, each its position's low byte, so that every read shows where it came
// from.
std::string positions(std::size_t size) {
    // The pattern starts over after 256 bytes: offset 1000 is 3 * 256 + 232 and holds 0xE8.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i & 0xFF);
    }
    return bytes;
}

// What a read of `count` bytes at `offset` gives: the bytes, or the error as "error -N".
std::string readThrough(SystemFiles& files, int handle, std::size_t count, std::int64_t offset) {
    std::string out(count, '\0');
    const long long got = files.readAt(handle, out.data(), count, offset);
    if (got < 0) {
        // The result is negative already, so its own sign gives the minus: -5 becomes "error -5".
        return "error " + std::to_string(got);
    }
    out.resize(static_cast<std::size_t>(got));
    return out;
}

TEST(ReadAheadFiles, EveryReadGivesWhatTheSystemGivesWithOneCallPerBlock) {
    constexpr std::size_t block = ReadAheadFiles::blockSize;
    MemoryFiles memory;
    // Two full blocks and a third of 100 bytes, so that there is a short block to read from.
    memory.put("/home/dos/kitvu.fnt", positions(2 * block + 100));
    FaultInjectingFiles system(memory);
    ReadAheadFiles files(system);
    const int handle = files.open("/home/dos/kitvu.fnt", OpenAccess::readOnly);
    ASSERT_GE(handle, 0);
    struct Case {
        const char* name;
        std::size_t count;
        std::int64_t offset;
    };
    // Near the end the file cuts reads short: ten bytes at 2 * block + 95 leave five, and two
    // bytes at 2 * block + 99 leave one.
    const Case cases[] = {
        {"two bytes at the start", 2, 0},
        {"two bytes later in the same block", 2, 1000},
        {"the last two bytes of a block", 2, block - 2},
        {"across two blocks", 4, block - 2},
        {"in the last, short block", 2, 2 * block + 10},
        {"reaching past the end", 10, 2 * block + 95},
        {"the last byte and one past it", 2, 2 * block + 99},
        {"wholly past the end", 2, 3 * block},
        {"nothing", 0, 5},
        {"more than a block", block + 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handle came from the read-ahead layer and is used on the memory files too, so this
        // comparison relies on the layers passing handles through unchanged.
        EXPECT_EQ(readThrough(files, handle, c.count, c.offset),
                  readThrough(memory, handle, c.count, c.offset));
    }

    // The strip's way: a glyph's sixteen rows, one read each.
    const int before = system.calls(FileCall::readAt);
    // The rows lie at offsets 3000 to 3031. One call in total means that the first row fetches
    // their block and the other fifteen are served from it.
    for (int row = 0; row < 16; ++row) {
        readThrough(files, handle, 2, 3000 + 2 * row);
    }
    EXPECT_EQ(system.calls(FileCall::readAt) - before, 1);
}

TEST(ReadAheadFiles, AWriteIsSeenByTheNextRead) {
    MemoryFiles memory;
    memory.put("/home/dos/file", positions(100));
    ReadAheadFiles files(memory);
    const int handle = files.open("/home/dos/file", OpenAccess::readWrite);
    // This read makes the layer hold the block, so that an outdated copy would show after the
    // write.
    ASSERT_EQ(readThrough(files, handle, 2, 10), "\x0a\x0b");
    ASSERT_EQ(files.writeAt(handle, "xy", 2, 10), 2);
    EXPECT_EQ(readThrough(files, handle, 2, 10), "xy");
    // Eleven bytes leave offset 10 as the last one, so the same two-byte read now gives one byte.
    ASSERT_EQ(files.truncate(handle, 11), 0);
    EXPECT_EQ(readThrough(files, handle, 2, 10), "x");
}

TEST(ReadAheadFiles, AFailingReadFailsAsTheSystemSaysAndIsNotKept) {
    MemoryFiles memory;
    memory.put("/home/dos/kitvu.fnt", positions(100));
    FaultInjectingFiles system(memory);
    ReadAheadFiles files(system);
    const int handle = files.open("/home/dos/kitvu.fnt", OpenAccess::readOnly);
    system.fail(FileCall::readAt, EIO, 0, 2);
    EXPECT_EQ(readThrough(files, handle, 2, 0), "error -" + std::to_string(EIO));
    // The same range is read again and must reach the system anew. The length is given because the
    // first expected byte is a NUL, which would end a plain literal.
    EXPECT_EQ(readThrough(files, handle, 2, 0), std::string("\x00\x01", 2));
}

}  // namespace
}  // namespace kitvu
