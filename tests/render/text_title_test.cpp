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
}

}  // namespace
}  // namespace kitvu
