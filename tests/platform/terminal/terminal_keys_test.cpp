/*
 * Feeds raw terminal input bytes to a TerminalKeyDecoder and checks the key strings and mouse
 * reports that come out. Time is passed in as seconds, so no test has to sleep: feed notes when
 * bytes arrive, and next asks for a key at a later moment. An unfinished sequence is held until
 * its deadline, then given up as plain keys. An empty string from next means that no key can be
 * given now, perhaps because a mouse report waits in takeMouse.
 */
#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/pc_keyboard.h"

namespace kitvu {
namespace {

using dosKey::scanKey;

// Every key the bytes give once the Esc timeout has passed.
std::vector<std::string> keysOf(const std::string& bytes) {
    TerminalKeyDecoder decoder;
    decoder.feed(bytes, 10.0);
    std::vector<std::string> keys;
    // An empty string also comes back in front of a mouse report, so this loop suits only input
    // without mouse reports; keysAndMiceOf handles the mixed kind.
    for (std::string key = decoder.next(11.0); !key.empty(); key = decoder.next(11.0)) {
        keys.push_back(key);
    }
    return keys;
}

struct KeyCase {
    const char* what;
    // A std::string rather than a C string, because the Ctrl+Space case is a single zero byte,
    // which a plain literal would turn into an empty input.
    std::string bytes;
    std::vector<std::string> keys;
};

TEST(TerminalKeyDecoder, GivesEachSequenceAsTheKeyADosKeyboardWouldDeliver) {
    // Some literals are cut in two after \x1b because a hex escape takes in every hex digit that
    // follows: "\x1bA" would be one escape, not Esc and A. Modified keys have scan codes of their
    // own, so Left is 75 but Ctrl+Left is 115.
    const std::vector<KeyCase> cases = {
        {"letter", "a", {"a"}},
        {"Enter is carriage return", "\r", {"\r"}},
        {"Ctrl+C, Ctrl+Z and Ctrl+\\ are plain bytes", "\x03\x1a\x1c", {"\x03", "\x1a", "\x1c"}},
        {"Delete byte is Backspace", "\x7f", {"\b"}},
        {"Ctrl+H is Backspace too", "\b", {"\b"}},
        {"Ctrl+Space", std::string(1, '\0'), {scanKey(3)}},
        {"arrows",
         "\x1b[A\x1b[B\x1b[C\x1b[D",
         {scanKey(72), scanKey(80), scanKey(77), scanKey(75)}},
        {"arrows in application mode", "\x1bOA\x1bOD", {scanKey(72), scanKey(75)}},
        {"F1..F4 of xterm",
         "\x1bOP\x1bOQ\x1bOR\x1bOS",
         {scanKey(59), scanKey(60), scanKey(61), scanKey(62)}},
        {"F1..F5 of the Linux console", "\x1b[[A\x1b[[E", {scanKey(59), scanKey(63)}},
        {"F1 and F5 with numbers", "\x1b[11~\x1b[15~", {scanKey(59), scanKey(63)}},
        {"F6 and F10", "\x1b[17~\x1b[21~", {scanKey(64), scanKey(68)}},
        {"F11 and F12", "\x1b[23~\x1b[24~", {scanKey(133), scanKey(134)}},
        {"Home and End, both forms",
         "\x1b[H\x1b[1~\x1b[F\x1b[4~",
         {scanKey(71), scanKey(71), scanKey(79), scanKey(79)}},
        {"Home and End of rxvt", "\x1b[7~\x1b[8~", {scanKey(71), scanKey(79)}},
        {"PgUp, PgDn, Ins, Del",
         "\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
         {scanKey(73), scanKey(81), scanKey(82), scanKey(83)}},
        {"Ctrl+Left, Shift+F1, Alt+Up",
         "\x1b[1;5D\x1b[1;2P\x1b[1;3A",
         {scanKey(115), scanKey(84), scanKey(152)}},
        {"Ctrl+Del", "\x1b[3;5~", {scanKey(147)}},
        {"Alt+letters by their key's scan code",
         "\x1bq\x1bm\x1b"
         "A\x1bl",
         {scanKey(16), scanKey(50), scanKey(30), scanKey(38)}},
        {"Alt+digit",
         "\x1b"
         "1\x1b"
         "0",
         {scanKey(120), scanKey(129)}},
        {"UTF-8 to code page 437", "\xc3\xa9\xe2\x96\x88\xc2\xa3", {"\x82", "\xdb", "\x9c"}},
        {"a character outside the code page is dropped", "\xe4\xb8\xadx", {"x"}},
        {"broken UTF-8 is dropped",
         "\xc3(\xff",
         {
             "(",
         }},
        {"an overlong form is no character", "\xe0\x81\x81\xc1\x81z", {"z"}},
        {"late terminal answers are dropped",
         "\x1b[?62;4c\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t"
         "b",
         {"b"}},
        {"an unknown sequence is dropped", "\x1b[200~\x1b[99xz", {"z"}},
        {"late answers with signs and zeros are dropped whole",
         "\x1b[4;-480;-640t\x1b[6;0;0t\x1b[-6;16;8t"
         "b",
         {"b"}},
        {"keys after a sequence", "\x1b[Ax", {scanKey(72), "x"}},
        {"two Esc presses", "\x1b\x1b", {"\x1b", "\x1b"}},
        {"Esc O alone is Alt+O", "\x1bO", {scanKey(24)}},
        {"Esc [ alone is Esc, then [", "\x1b[", {"\x1b", "["}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole list is compared, so a sequence that should be dropped fails the case if even
        // one of its bytes comes out as a key.
        EXPECT_EQ(keysOf(c.bytes), c.keys);
    }
}

TEST(TerminalKeyDecoder, ALoneEscWaitsForTheTimeoutThenCounts) {
    TerminalKeyDecoder decoder;
    decoder.feed("\x1b", 5.0);
    EXPECT_EQ(decoder.next(5.0), "");
    // 90 ms is still inside the default wait of 0.1 s, so the Esc may yet be the start of a longer
    // sequence.
    EXPECT_EQ(decoder.next(5.0 + 0.09), "");
    EXPECT_TRUE(decoder.holding());
    EXPECT_DOUBLE_EQ(decoder.holdDeadline(), 5.1);
    // The deadline itself already counts as passed. Handing back the decoder's own value avoids a
    // rounding difference against a literal 5.1.
    EXPECT_EQ(decoder.next(decoder.holdDeadline()), "\x1b");
    EXPECT_FALSE(decoder.holding());
}

// Values from 0 to 10000 are taken as milliseconds, so "250" gives 0.25 s. Anything else, such as
// null, empty text, a sign, a space, a unit or a number too long, falls back to 0.1 s.
TEST(TerminalKeyDecoder, TheEscWaitIsEscDelayInMillisecondsWhenItIsAWholeNumber) {
    const struct {
        const char* value;
        double seconds;
    } cases[] = {
        {nullptr, 0.1}, {"", 0.1},   {"250", 0.25}, {"0", 0.0},   {"10000", 10.0},
        {"10001", 0.1}, {"-5", 0.1}, {"25ms", 0.1}, {" 25", 0.1}, {"99999999999999999999", 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        EXPECT_DOUBLE_EQ(escTimeoutFromEscDelay(c.value), c.seconds);
    }
    // With a wait of 0.25 s the Esc fed at 1.0 is held until 1.25. At 1.2 the default wait would
    // already have given it up, and the rest at 1.22 still completes the arrow.
    TerminalKeyDecoder slow(0.25);
    slow.feed("\x1b", 1.0);
    EXPECT_EQ(slow.next(1.2), "");
    slow.feed("[D", 1.22);  // the rest of Left, 220 ms late
    EXPECT_EQ(slow.next(1.22), scanKey(75));
}

TEST(TerminalKeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
    TerminalKeyDecoder decoder;
    decoder.feed("\x1b", 5.0);
    EXPECT_EQ(decoder.next(5.01), "");
    decoder.feed("[", 5.02);
    EXPECT_EQ(decoder.next(5.03), "");
    decoder.feed("2", 5.04);  // each byte moves the deadline on
    decoder.feed("4~", 5.06);
    EXPECT_EQ(decoder.next(5.06), scanKey(134));
    // The first two bytes of a three-byte UTF-8 character are held like a begun escape sequence,
    // and give no key until the third arrives.
    decoder.feed("\xe2\x96", 6.0);
    EXPECT_EQ(decoder.next(6.0), "");
    decoder.feed("\x80", 6.01);
    EXPECT_EQ(decoder.next(6.01), "\xdf");  // upper half block
}

TEST(TerminalKeyDecoder, HalfASequenceThatNeverEndsGivesItsBytesAsKeys) {
    TerminalKeyDecoder decoder;
    decoder.feed("\x1b[1;", 1.0);
    EXPECT_EQ(decoder.next(1.01), "");
    // The deadline of 1.1 has passed, so the held bytes come out one per call, Esc first. The
    // later calls use the same time: the remaining bytes do not start a new wait.
    EXPECT_EQ(decoder.next(2.0), "\x1b");
    EXPECT_EQ(decoder.next(2.0), "[");
    EXPECT_EQ(decoder.next(2.0), "1");
    EXPECT_EQ(decoder.next(2.0), ";");
    EXPECT_EQ(decoder.next(2.0), "");
}

// Keys and mouse reports in the order they came: "press R,C", "back R,C", "on R,C" for reports.
std::vector<std::string> keysAndMiceOf(const std::string& bytes) {
    TerminalKeyDecoder decoder;
    decoder.feed(bytes, 10.0);
    std::vector<std::string> out;
    for (;;) {
        // Keys are drained before takeMouse is asked. That keeps the order, since next gives no
        // key that came after a report still waiting.
        std::string key = decoder.next(11.0);
        if (!key.empty()) {
            out.push_back(key);
            continue;
        }
        const std::optional<MouseReport> mouse = decoder.takeMouse();
        if (!mouse) {
            return out;
        }
        const char* kind = mouse->kind == PointerEvent::Kind::press        ? "press "
                           : mouse->kind == PointerEvent::Kind::scrollBack ? "back "
                                                                           : "on ";
        // The sequence carries the column before the row, while this text puts the row first:
        // "<0;5;27M" becomes "press 27,5".
        out.push_back(kind + std::to_string(mouse->row) + "," + std::to_string(mouse->column));
    }
}

TEST(TerminalKeyDecoder, SgrMouseReportsComeInOrderAmongTheKeysAndOnlyPressesAndTheWheelCount) {
    // Button codes 0 and 16 come out as presses, 64 and 65 as the wheel. The release (final m) and
    // codes 2 and 32 leave no trace.
    EXPECT_EQ(keysAndMiceOf("x\x1b[<0;5;27Mb\x1b[<0;5;27m\x1b[<64;3;2M\x1b[<65;190;70M"
                            "\x1b[<2;1;1M\x1b[<32;4;4M\x1b[<16;7;8Mz"),
              (std::vector<std::string>{"x", "press 27,5", "b", "back 2,3", "on 70,190",
                                        "press 8,7", "z"}));
    // Broken and split reports give no key and keep the keys after them.
    EXPECT_EQ(keysAndMiceOf("\x1b[<0;5Ma\x1b[<0;0;0Mb"), (std::vector<std::string>{"a", "b"}));
    TerminalKeyDecoder decoder;
    decoder.feed("\x1b[<0;12", 10.0);
    EXPECT_EQ(decoder.next(10.01), "");
    EXPECT_FALSE(decoder.takeMouse());
    decoder.feed(";3M", 10.02);
    EXPECT_EQ(decoder.next(10.03), "");
    const std::optional<MouseReport> mouse = decoder.takeMouse();
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(mouse);
    EXPECT_EQ(mouse->row, 3);
    EXPECT_EQ(mouse->column, 12);
}

}  // namespace
}  // namespace kitvu
