// The layout breaks between two of the ideographs that Unicode's rules always break between
// without asking the rules (render/line_layout.h): libunibreak must agree for each of them,
// whatever comes before it.
#include "app/unicode_line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kitvu {
namespace {

TEST(UnicodeLineBreaks, BreakBetweenAnyTwoOfTheIdeographsTheLayoutDoesNotAskAbout) {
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
    for (char32_t c = 0x4E00; c <= 0x9FFF; ++c) {
        if (!breakingIdeograph(c)) {
            continue;
        }
        for (const std::u32string& lead : leads) {
            for (const char32_t next : {char32_t{0x4E00}, c, char32_t{0x9FCB}}) {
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
