// The layout breaks between two of the characters that Unicode's rules always break between
// (ideographs, Hangul syllables, kana), and before one after a letter, a digit or spaces after
// either, without asking the rules (render/line_layout.h): libunibreak must agree for each of
// them, whatever comes before. A word after spaces is answered without the library.
#include "batch/unicode_line_breaks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace kitvu {
namespace {

// What a break is made before without asking, after spaces or not: the characters broken
// between, and ASCII letters and digits.
std::u32string breakingBefores() {
    std::u32string befores;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (breaksEitherSide(c) || (c < 0x80 && std::isalnum(static_cast<unsigned char>(c)) != 0)) {
            befores += c;
        }
    }
    return befores;
}

// What may come before those: nothing, a letter, opening brackets, a space, a digit, a word
// joiner, an ideographic comma.
const std::u32string spaceLeads[] = {U"", U"a", U"(", U"\u300C", U" ", U"1", U"\u2060", U"\u3001"};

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

TEST(UnicodeLineBreaks, BreakBeforeThoseCharactersAfterALetterOrADigitOrAfterSpaces) {
    const LineBreakRules rules = unicodeLineBreaks();
    std::vector<char> breaks;
    // An opening bracket before the spaces keeps them with what follows: the layout asks.
    rules(U"( \u4E2D", breaks);
    ASSERT_EQ(breaks[1], 0);
    const std::u32string befores = breakingBefores();
    std::u32string text;
    for (const char32_t before : befores) {
        for (const std::u32string& lead : spaceLeads) {
            for (const std::u32string spaces : {U"", U" ", U"   "}) {
                for (const char32_t next : {U'\u4E00', U'\uAC01', U'\u30A2'}) {
                    text = lead;
                    text += before;
                    text += spaces;
                    text += next;
                    rules(text, breaks);
                    ASSERT_NE(breaks[text.size() - 2], 0)
                        << "U+" << std::hex << static_cast<unsigned>(before) << " and "
                        << spaces.size() << " spaces after " << lead.size()
                        << " characters, before U+" << static_cast<unsigned>(next);
                }
            }
        }
    }
}

// A text that ends in a word after spaces is answered without the library, from the spaces on:
// as the library answers the same text with an opening bracket after it, which it reads in full
// and whose answers before its last character the bracket cannot change.
TEST(UnicodeLineBreaks, AWordAfterSpacesBreaksBeforeItAndNotWithinItAsTheLibrarySays) {
    const LineBreakRules rules = unicodeLineBreaks();
    std::vector<char> breaks;
    std::vector<char> library;
    std::u32string befores = U"(\u300C\u3001.-";  // these keep the word with them: asked
    befores += breakingBefores();
    std::u32string text;
    for (const char32_t before : befores) {
        for (const std::u32string& lead : spaceLeads) {
            for (const std::u32string spaces : {U" ", U"   "}) {
                for (const std::u32string word : {U"", U"a", U"Ab1", U"9z"}) {
                    text = lead;
                    text += before;
                    text += spaces;
                    text += word;
                    text += U'x';
                    rules(text, breaks);
                    rules(text + U"(", library);
                    const std::size_t from = lead.size() + 1 + spaces.size() - 1;
                    for (std::size_t i = from; i + 1 < text.size(); ++i) {
                        ASSERT_EQ(breaks[i] != 0, library[i] != 0)
                            << "U+" << std::hex << static_cast<unsigned>(before) << " and "
                            << spaces.size() << " spaces after " << lead.size()
                            << " characters, a word of " << word.size() << ", at " << i;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace kitvu
