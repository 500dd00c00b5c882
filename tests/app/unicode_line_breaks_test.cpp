// The layout breaks between two of the characters that Unicode's rules always break between
// (ideographs, Hangul syllables, kana) without asking the rules (render/line_layout.h):
// libunibreak must agree for each of them, whatever comes before it.
#include "app/unicode_line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kitvu {
namespace {

TEST(UnicodeLineBreaks, BreakBetweenAnyTwoOfTheCharactersTheLayoutDoesNotAskAbout) {
    const LineBreakRules rules = unicodeLineBreaks();
    // What may come before the pair: nothing, a letter, opening brackets and quotes, a space,
    // a digit, a combining mark, a word joiner, a no-break space, a hyphen, a closing bracket.
    const std::u32string leads[] = {U"",       U"a",      U"(",      U"\u300C", U" ",
                                    U"\u201C", U"1",      U"\u0301", U"\u2060", U"\u00A0",
                                    U"-",      U"\u3001", U"\uFF08"};
    std::vector<char> breaks;
    // The rules are there (no break before a full stop), or the test would show nothing.
    rules(U"\u4E2D\u3002", breaks);
    ASSERT_EQ(breaks[0], 0);
    std::u32string text;
    std::size_t tried = 0;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (!breaksEitherSide(c)) {
            continue;
        }
        ++tried;
        for (const std::u32string& lead : leads) {
            // The next character: c again, an ideograph, Hangul syllables with and without a
            // final, a hiragana and a katakana.
            for (const char32_t next : {c, U'\u4E00', U'\uAC00', U'\uAC01', U'\u3042', U'\u30A2'}) {
                text = lead;
                text += c;
                text += next;
                rules(text, breaks);
                ASSERT_NE(breaks[lead.size()], 0)
                    << "U+" << std::hex << static_cast<unsigned>(c) << " after " << lead.size()
                    << " characters, before U+" << static_cast<unsigned>(next);
            }
        }
    }
}

}  // namespace
}  // namespace kitvu
