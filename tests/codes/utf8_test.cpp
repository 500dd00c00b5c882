/*
 * Checks the UTF-8 decoder against a table of good and bad byte strings, then checks that the
 * encoder's output decodes back to the same character. Both tests look at the status, the
 * character and the number of bytes taken.
 */
#include "codes/utf8.h"

#include <gtest/gtest.h>

namespace kitvu {
namespace {

TEST(Utf8, DecodesTheFirstCharacterOrSaysWhyNot) {
    using utf8::Status;
    struct Case {
        const char* name;
        std::string bytes;
        Status status;
        char32_t character;
        // Also set on failure: E4 B8 41 gives 2, because the first two bytes begin a character and
        // 41 breaks it, which leaves 41 to be decoded next.
        std::size_t length;
    };
    const Case cases[] = {
        {"ASCII", "A", Status::ok, U'A', 1},
        {"two bytes", "\xC3\xA9", Status::ok, U'\u00E9', 2},
        {"a hanzi", "\xE4\xB8\xAD\xE5", Status::ok, U'中', 3},
        {"four bytes", "\xF0\x9F\x98\x80", Status::ok, U'\U0001F600', 4},
        {"a lone continuation byte", "\x80", Status::invalid, 0, 1},
        {"an overlong two-byte form", "\xC0\x80", Status::invalid, 0, 1},
        {"an overlong three-byte form", "\xE0\x80\x80", Status::invalid, 0, 1},
        {"a surrogate", "\xED\xA0\x80", Status::invalid, 0, 1},
        {"past U+10FFFF", "\xF4\x90\x80\x80", Status::invalid, 0, 1},
        {"broken after the lead", "\xE4\x41", Status::invalid, 0, 1},
        {"broken in the third byte", "\xE4\xB8\x41", Status::invalid, 0, 2},
        {"cut short at the end", "\xE4\xB8", Status::truncated, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const utf8::Decoded d = utf8::decodeFirst(c.bytes);
        EXPECT_EQ(d.status, c.status);
        EXPECT_EQ(d.length, c.length);
        // Rows that fail hold 0 as a filler character, so it is not compared.
        if (c.status == Status::ok) {
            EXPECT_EQ(d.character, c.character);
        }
    }
}

TEST(Utf8, EncodingDecodesBackForEveryLength) {
    // The values sit at the edges of the encoded lengths: 7F takes one byte, 80 and 7FF two, 800
    // and FFFD three, the last two four.
    for (char32_t c :
         {U'\u007F', U'\u0080', U'\u07FF', U'\u0800', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
        const std::string bytes = utf8::encode(c);
        const utf8::Decoded d = utf8::decodeFirst(bytes);
        EXPECT_EQ(d.status, utf8::Status::ok);
        EXPECT_EQ(d.character, c);
        EXPECT_EQ(d.length, bytes.size());
    }
}

}  // namespace
}  // namespace kitvu
