/*
 * Checks how shownValue turns a string of arbitrary bytes into text that can be shown. A table
 * pairs raw values with the exact text expected, and a second test covers the cut of long values.
 * Both compare whole strings, so an extra, missing or differently escaped byte fails.
 */
#include "codes/shown_value.h"

#include <gtest/gtest.h>

namespace kitvu {
namespace {

TEST(ShownValue, ShowsEveryControlAndInvisibleCharacterAsTextAndTheRestAsItIs) {
    struct Case {
        const char* name;
        std::string value;
        std::string shown;
    };
    // Some literals are split because a hex escape takes every hex digit after it: "\x9B31m" in
    // one piece would be a single number. The bytes C2 9B decode to a character and give U+009B,
    // while 9B alone decodes to nothing and gives \x9B.
    const Case cases[] = {
        {"plain text and hanzi", "Noto Serif 中文", "Noto Serif 中文"},
        {"a backslash and quotes", "a\\b'c\"", "a\\b'c\""},
        {"a title-setting escape", "\x1B]0;x\a\x1B[31mX", "\\e]0;x\\x07\\e[31mX"},
        {"tab, line feed, carriage return", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"NUL and DEL", std::string("a\0b\x7F", 4), "a\\x00b\\x7F"},
        {"a C1 CSI as a character",
         "\xC2\x9B"
         "31m",
         "U+009B31m"},
        {"a lone byte 0x9B",
         "\x9B"
         "31m",
         "\\x9B31m"},
        {"a cut sequence and an overlong form", "\xE4\xB8 \xC0\xAF", "\\xE4\\xB8 \\xC0\\xAF"},
        {"an encoded surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"bidirectional overrides",
         "a\xE2\x80\xAE"
         "b\xE2\x81\xA6",
         "aU+202EbU+2066"},
        {"zero-width characters and a BOM", "\xE2\x80\x8B\xEF\xBB\xBF", "U+200BU+FEFF"},
        {"a line separator",
         "a\xE2\x80\xA8"
         "b",
         "aU+2028b"},
        {"noncharacters", "\xEF\xBF\xBE\xF4\x8F\xBF\xBF\xEF\xB7\x90", "U+FFFEU+10FFFFU+FDD0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownValue(c.value), c.shown);
    }
}

// Exactly 200 characters stay unmarked and the 201st brings the mark.
TEST(ShownValue, CutsALongValueAfterItsFirstCharactersWithAMark) {
    EXPECT_EQ(shownValue(std::string(200, 'a')), std::string(200, 'a'));
    EXPECT_EQ(shownValue(std::string(100000, 'a')), std::string(200, 'a') + "\xE2\x80\xA6");
    // Characters are counted, not bytes: a hanzi or an escaped byte is one.
    std::string hanzi;
    for (int i = 0; i < 201; ++i) {
        hanzi += "中";
    }
    // Each hanzi takes three bytes, so 600 bytes are 200 characters.
    EXPECT_EQ(shownValue(hanzi), hanzi.substr(0, 600) + "\xE2\x80\xA6");
    EXPECT_EQ(shownValue(std::string(201, '\x1B')), [] {
        std::string escapes;
        for (int i = 0; i < 200; ++i) {
            escapes += "\\e";
        }
        return escapes + "\xE2\x80\xA6";
    }());
}

}  // namespace
}  // namespace kitvu
