// Drawing ahead on several threads: every glyph comes out as the source draws it, the copies
// share the work, each character is drawn once, and a short text waits to be asked.
#include "platform/typefaces/drawn_ahead_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kitvu {
namespace {

// Draws each character as a 1 x 1 cell whose one byte is the character's low bits, and counts
// its draws; every even character only.
class CountingSource : public GlyphSource {
  public:
    std::int16_t lineHeight() const override { return 1; }
    bool holds(char32_t c) const override { return c % 2 == 0; }
    bool glyph(char32_t c, GlyphBitmap& out) const override {
        ++draws;
        if (!holds(c)) {
            return false;
        }
        out.width = 8;
        out.height = 1;
        out.rows = {static_cast<std::uint8_t>(c)};
        return true;
    }
    mutable std::atomic<int> draws{0};
};

TEST(DrawnAheadSource, CopiesShareTheWorkAndEveryGlyphIsTheSourcesOwn) {
    auto source = std::make_shared<CountingSource>();
    std::vector<std::shared_ptr<CountingSource>> copies;
    DrawnAheadSource ahead(source, [&copies]() -> std::shared_ptr<const GlyphSource> {
        copies.push_back(std::make_shared<CountingSource>());
        return copies.back();
    });
    std::vector<char32_t> text;
    for (char32_t c = 0; c < 400; ++c) {
        text.push_back(c);
        text.push_back(c);  // twice, drawn once
    }
    ahead.drawAhead(text);
    int drawnAhead = source->draws;
    for (const auto& copy : copies) {
        drawnAhead += copy->draws;
    }
    EXPECT_EQ(drawnAhead, 400);
    if (std::thread::hardware_concurrency() >= 2) {
        EXPECT_FALSE(copies.empty());
        EXPECT_LT(source->draws, 400);
    }
    const int before = source->draws;
    for (char32_t c = 0; c < 400; ++c) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        GlyphBitmap cell;
        ASSERT_EQ(ahead.glyph(c, cell), c % 2 == 0);
        if (c % 2 == 0) {
            EXPECT_EQ(cell.rows, std::vector<std::uint8_t>{static_cast<std::uint8_t>(c)});
        }
    }
    // The odd ones, which no source holds, are asked of the source again; the even ones not.
    EXPECT_EQ(source->draws - before, 200);
}

TEST(DrawnAheadSource, AShortTextIsDrawnOnlyWhenAsked) {
    auto source = std::make_shared<CountingSource>();
    int copies = 0;
    DrawnAheadSource ahead(source, [&copies]() -> std::shared_ptr<const GlyphSource> {
        ++copies;
        return std::make_shared<CountingSource>();
    });
    const std::vector<char32_t> text{U'中', U'国'};
    ahead.drawAhead(text);
    EXPECT_EQ(source->draws, 0);
    EXPECT_EQ(copies, 0);
    GlyphBitmap cell;
    EXPECT_TRUE(ahead.glyph(U'你', cell));  // U+4F60, even
    EXPECT_EQ(source->draws, 1);
}

}  // namespace
}  // namespace kitvu
