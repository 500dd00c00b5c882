// The name art takes from its text: the start of it, lines joined by a space, control
// characters left out, a character cut between pieces kept whole, at most 200 characters; and
// the titles of two parts of a text, cut at a line end, put together.
#include "render/text_title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The later part may end anywhere, inside a character too, and the text go on from there.
TEST(TextTitle, TheTitlesOfTwoPartsCutAtALineEndMakeTheTitleOfTheWhole) {
    const std::string long199 = std::string(199, 'a');
    const std::vector<std::string> texts = {
        "春眠\n不觉晓\n",    "\n\n\x01\n名\n\n字\n", "a \n\nb c\n \n",
        long199 + "\n\nb\n", long199 + "b\nc\n",     std::string(250, 'x') + "\ny\n",
    };
    for (const std::string& text : texts) {
        TextTitle whole;
        whole.add(text);
        for (std::size_t cut = text.find('\n'); cut != std::string::npos;
             cut = text.find('\n', cut + 1)) {
            for (std::size_t end = cut + 1; end <= text.size(); ++end) {
                SCOPED_TRACE(text.substr(0, 20) + " cut after " + std::to_string(cut) +
                             ", the part after ending at " + std::to_string(end));
                TextTitle first;
                first.add(std::string_view(text).substr(0, cut + 1));
                TextTitle second;
                second.add(std::string_view(text).substr(cut + 1, end - cut - 1));
                first.append(second);
                first.add(std::string_view(text).substr(end));
                EXPECT_EQ(first.text(), whole.text());
            }
        }
    }
}

}  // namespace
}  // namespace kitvu
