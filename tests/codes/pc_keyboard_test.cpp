// The PC keyboard's table: every key and modifier has a scan code of its own.
#include "codes/pc_keyboard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kitvu {
namespace {

using namespace dosKey;

TEST(PcKeyboard, NoTwoKeysShareAScanCode) {
    std::map<int, std::string> owners;
    // Files the code under the first key to claim it. Since emplace leaves an existing entry
    // alone, at->second still names the earlier owner when two keys clash. A code must lie in 1 to
    // 255, so 0 can't pass for a key.
    const auto claim = [&owners](int code, const std::string& key) {
        SCOPED_TRACE(key);
        EXPECT_GT(code, 0);
        EXPECT_LT(code, 256);
        const auto [at, fresh] = owners.emplace(code, key);
        EXPECT_TRUE(fresh) << "scan code " << code << " is also " << at->second;
    };
    const char* const names[] = {"Up",  "Down", "Left", "Right", "Home",
                                 "End", "PgUp", "PgDn", "Ins",   "Del"};
    // The cast turns 0 to 9 into NamedKey values, so the names above must keep the enumerators'
    // order, or a failure is blamed on the wrong key.
    for (int key = 0; key < 10; ++key) {
        const ScanCodes codes = scanCodesOf(static_cast<NamedKey>(key));
        // Shift leaves the grey keys as they are.
        EXPECT_EQ(codes.shift, codes.plain) << names[key];
        // The shifted code is left out here because it equals the plain one and would clash with
        // it.
        claim(codes.plain, names[key]);
        claim(codes.ctrl, std::string("Ctrl+") + names[key]);
        claim(codes.alt, std::string("Alt+") + names[key]);
    }
    for (int f = 1; f <= 12; ++f) {
        const ScanCodes codes = functionKeyScanCodes(f);
        const std::string name = "F" + std::to_string(f);
        claim(codes.plain, name);
        claim(codes.shift, "Shift+" + name);
        claim(codes.ctrl, "Ctrl+" + name);
        claim(codes.alt, "Alt+" + name);
    }
    for (const char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789-=")) {
        const auto code = altScanCode(static_cast<unsigned char>(c));
        // The assertion ends the test on an empty answer, before the next line dereferences it.
        ASSERT_TRUE(code) << c;
        claim(*code, std::string("Alt+") + c);
    }
    claim(ctrlSpace, "Ctrl+Space");
    claim(altBackspace, "Alt+Backspace");
    claim(shiftTab, "Shift+Tab");
    claim(ctrlTab, "Ctrl+Tab");
    claim(altTab, "Alt+Tab");
}

TEST(PcKeyboard, AltGivesTheKeysCodeInEitherCaseAndNoneForOtherCharacters) {
    EXPECT_EQ(altScanCode(U'q'), 16);
    EXPECT_EQ(altScanCode(U'Q'), 16);
    EXPECT_EQ(altScanCode(U'm'), 50);
    EXPECT_EQ(altScanCode(U'0'), 129);
    // The last value lies beyond U+10FFFF, the end of Unicode, and must give no code either.
    for (const char32_t c : {U';', U' ', U'\x1b', U'\u00e9', char32_t{0x4000003A}}) {
        EXPECT_FALSE(altScanCode(c)) << static_cast<unsigned>(c);
    }
}

}  // namespace
}  // namespace kitvu
