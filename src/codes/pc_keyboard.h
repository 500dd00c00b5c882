// Keys as a DOS keyboard delivers them: one byte for a key with a character code, or code 0
// followed by the scan code for a key without one. This is the one table of the PC keyboard's
// scan codes (the extended codes of the BIOS keyboard services) for plain, Shift, Ctrl and Alt;
// every key source and the key notation take their codes from here.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kitvu::dosKey {

// The modifier a scan code is chosen by. Which one wins when several are held is the key
// source's to say.
enum Modifier { plain, shift, ctrl, alt };

// The four scan codes of one key, by modifier.
struct ScanCodes {
    int plain;
    int shift;
    int ctrl;
    int alt;

    constexpr int of(Modifier modifier) const {
        switch (modifier) {
            case Modifier::shift:
                return shift;
            case Modifier::ctrl:
                return ctrl;
            case Modifier::alt:
                return alt;
            default:
                return plain;
        }
    }
};

// The grey keys without a character (Shift leaves them unchanged).
enum class NamedKey { up, down, left, right, home, end, pageUp, pageDown, insert, del };

inline constexpr std::array<ScanCodes, 10> namedKeyScanCodes = {{
    {72, 72, 141, 152},  // Up
    {80, 80, 145, 160},  // Down
    {75, 75, 115, 155},  // Left
    {77, 77, 116, 157},  // Right
    {71, 71, 119, 151},  // Home
    {79, 79, 117, 159},  // End
    {73, 73, 132, 153},  // PgUp
    {81, 81, 118, 161},  // PgDn
    {82, 82, 146, 162},  // Ins
    {83, 83, 147, 163},  // Del
}};

constexpr ScanCodes scanCodesOf(NamedKey key) {
    return namedKeyScanCodes[static_cast<int>(key)];
}

// F1..F12 (number 1..12): F1..F10 run on from a first code per modifier, F11 and F12 came
// later and sit apart.
constexpr ScanCodes functionKeyScanCodes(int number) {
    if (number <= 10) {
        return {59 + number - 1, 84 + number - 1, 94 + number - 1, 104 + number - 1};
    }
    const int next = number - 11;
    return {133 + next, 135 + next, 137 + next, 139 + next};
}

// The keys with a character whose modified forms have a scan code of their own.
inline constexpr int ctrlSpace = 3;  // Ctrl+@ (Ctrl+2, the NUL character) as code 0 and 3
inline constexpr int altBackspace = 14;
inline constexpr int shiftTab = 15;
inline constexpr int ctrlTab = 148;
inline constexpr int altTab = 165;

// Alt with a letter (either case), a digit of the top row, "-" or "=" gives the scan code of
// that key on a PC keyboard; other characters have none.
constexpr std::optional<int> altScanCode(char32_t c) {
    constexpr std::string_view letterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    constexpr int rowFirstCode[] = {16, 30, 44};
    if (c >= U'A' && c <= U'Z') {
        c = c - U'A' + U'a';
    }
    if (c >= U'a' && c <= U'z') {
        for (int row = 0; row < 3; ++row) {
            const auto at = letterRows[row].find(static_cast<char>(c));
            if (at != std::string_view::npos) {
                return rowFirstCode[row] + static_cast<int>(at);
            }
        }
    }
    if (c >= U'1' && c <= U'9') {
        return 120 + static_cast<int>(c - U'1');
    }
    switch (c) {
        case U'0':
            return 129;
        case U'-':
            return 130;
        case U'=':
            return 131;
        default:
            return std::nullopt;
    }
}

// The plain codes by name, for the modes that compare keys and the key notation.
inline constexpr int f1 = functionKeyScanCodes(1).plain;
inline constexpr int f11 = functionKeyScanCodes(11).plain;
inline constexpr int f12 = functionKeyScanCodes(12).plain;
inline constexpr int home = scanCodesOf(NamedKey::home).plain;
inline constexpr int up = scanCodesOf(NamedKey::up).plain;
inline constexpr int pageUp = scanCodesOf(NamedKey::pageUp).plain;
inline constexpr int left = scanCodesOf(NamedKey::left).plain;
inline constexpr int right = scanCodesOf(NamedKey::right).plain;
inline constexpr int end = scanCodesOf(NamedKey::end).plain;
inline constexpr int down = scanCodesOf(NamedKey::down).plain;
inline constexpr int pageDown = scanCodesOf(NamedKey::pageDown).plain;
inline constexpr int insert = scanCodesOf(NamedKey::insert).plain;
inline constexpr int del = scanCodesOf(NamedKey::del).plain;

// The two-character key of a scan code.
inline std::string scanKey(int scanCode) {
    return std::string(1, '\0') + static_cast<char>(scanCode);
}

}  // namespace kitvu::dosKey
