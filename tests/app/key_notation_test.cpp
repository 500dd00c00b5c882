/*
 * Checks that parseKeyScript turns key notation into one string per key, in order and with an
 * empty error, and that it gives a reason for a malformed script.
 */
#include "app/key_notation.h"

#include <gtest/gtest.h>

namespace kitvu {
namespace {

// An extended key is a zero byte and then its scan code. The explicit length is needed, since a
// zero in a plain literal would end the string.
std::string scan(int code) {
    return std::string(1, '\0') + static_cast<char>(code);
}

TEST(KeyNotation, EachKeyComesOutAsTheKeyboardGivesIt) {
    const struct {
        const char* script;
        std::vector<std::string> keys;
    } cases[] = {
        {"ab ", {"a", "b", " "}},
        {"<Esc><Enter><Space><Tab><BS>", {"\x1b", "\r", " ", "\t", "\b"}},
        {"<Left><Right><Up><Down>", {scan(75), scan(77), scan(72), scan(80)}},
        {"<Home><End><PgUp><PgDn><Ins><Del>",
         {scan(71), scan(79), scan(73), scan(81), scan(82), scan(83)}},
        {"<F1><F10><F11><F12>", {scan(59), scan(68), scan(133), scan(134)}},
        {"<C-a><C-Z><c-m>", {"\x01", "\x1a", "\r"}},
        {"<x00><x7f><xFF>", {std::string(1, '\0'), "\x7f", "\xff"}},
        {"<s3B><s01>", {scan(0x3B), scan(1)}},
        {"<lt>esc>", {"<", "e", "s", "c", ">"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const KeyScript parsed = parseKeyScript(c.script);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.keys, c.keys);
    }
}

TEST(KeyNotation, MalformedScriptsAreRefusedWithAReason) {
    // Among these are a name left open, hex numbers of the wrong length and a control key that is
    // no letter.
    for (const char* script : {"a<Esc", "<>", "<Foo>", "<x1>", "<xZZ>", "<s123>", "<C-1>", "<"}) {
        SCOPED_TRACE(script);
        EXPECT_NE(parseKeyScript(script).error, "");
    }
}

}  // namespace
}  // namespace kitvu
