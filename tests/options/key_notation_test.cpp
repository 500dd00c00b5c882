/*
 * Runs parseKeyScript over tables of scripts and compares the keys it gives, one string each and
 * in order. A script that parses must leave error empty; for a refused one only the presence of an
 * error counts, not its wording.
 */
#include "options/key_notation.h"

#include <gtest/gtest.h>

#include "codes/pc_keyboard.h"

namespace kitvu {
namespace {

using dosKey::scanKey;

TEST(KeyNotation, EachKeyComesOutAsTheKeyboardGivesIt) {
    const struct {
        const char* script;
        // Several notations can mean one key: <s3B> is scanKey(59), the same as <F1>, and <c-m> is
        // "\r", the same as <Enter>.
        std::vector<std::string> keys;
    } cases[] = {
        {"ab ", {"a", "b", " "}},
        {"<Esc><Enter><Space><Tab><BS>", {"\x1b", "\r", " ", "\t", "\b"}},
        {"<Left><Right><Up><Down>", {scanKey(75), scanKey(77), scanKey(72), scanKey(80)}},
        {"<Home><End><PgUp><PgDn><Ins><Del>",
         {scanKey(71), scanKey(79), scanKey(73), scanKey(81), scanKey(82), scanKey(83)}},
        {"<F1><F10><F11><F12>", {scanKey(59), scanKey(68), scanKey(133), scanKey(134)}},
        {"<C-a><C-Z><c-m>", {"\x01", "\x1a", "\r"}},
        {"<x00><x7f><xFF>", {std::string(1, '\0'), "\x7f", "\xff"}},
        {"<s3B><s01>", {scanKey(0x3B), scanKey(1)}},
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
    // One hex digit is too few after x, three are too many after s, and an unclosed < is refused
    // even as the last character.
    for (const char* script : {"a<Esc", "<>", "<Foo>", "<x1>", "<xZZ>", "<s123>", "<C-1>", "<"}) {
        SCOPED_TRACE(script);
        EXPECT_NE(parseKeyScript(script).error, "");
    }
}

}  // namespace
}  // namespace kitvu
