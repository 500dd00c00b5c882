// The name art takes from its text: the start of it, lines joined by a space, control
// characters left out, a character cut between pieces kept whole, at most 200 characters.
#include "render/text_title.h"

#include <gtest/gtest.h>

#include <string>

namespace kitvu {
namespace {

TEST(TextTitle, TakesTheStartOfTheTextWhereverItIsCut) {
    const std::string text = "春眠\n不觉晓\x1b[1m\r\n";
    for (std::size_t piece = 1; piece <= 4; ++piece) {
        SCOPED_TRACE(piece);
        TextTitle title;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            title.add(std::string_view(text).substr(at, piece));
        }
        EXPECT_EQ(title.text(), "春眠 不觉晓[1m ");
    }
    TextTitle longTitle;
    longTitle.add(std::string(300, 'a'));
    EXPECT_EQ(longTitle.text(), std::string(200, 'a') + "\u2026");
    EXPECT_EQ(escapeMarkup("<a & b>"), "&lt;a &amp; b&gt;");
    // U+FFFE and U+FFFF are no XML characters; the other noncharacters are.
    TextTitle noncharacters;
    noncharacters.add(
        "a\xEF\xBF\xBE"
        "b\xEF\xBF\xBF"
        "c\xEF\xB7\x90\xF0\x9F\xBF\xBE");
    EXPECT_EQ(noncharacters.text(), "abc\xEF\xB7\x90\xF0\x9F\xBF\xBE");
}

// The piece after a cut character ends inside the next one: both are kept, in order.
TEST(TextTitle, ACutCharacterFollowedByAnotherCutOneKeepsBoth) {
    TextTitle title;
    title.add("x\xE4");
    title.add("\xB8\xAD\xE6\x96");
    title.add("\x87\xE5\xAD\x97");
    EXPECT_EQ(title.text(), "x中文字");
}

}  // namespace
}  // namespace kitvu
