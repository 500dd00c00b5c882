// Drawing ahead on several threads: every glyph comes out as the source draws it, the copies
// share the work, each character is drawn once, a short text waits to be asked, and the
// source can go while its threads still have work.
#include "platform/typefaces/drawn_ahead_source.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace kitvu {
namespace {

constexpr char32_t characters = 400;

// Draws each character as a 1 x 1 cell whose one byte is the character's low bits, slowly as
// an outline is drawn; every even character only. The draws of each character are counted
// in `draws`, which the copies share.
class CountingSource : public GlyphSource {
  public:
    explicit CountingSource(std::array<std::atomic<int>, characters>& draws) : draws_(draws) {}
    std::int16_t lineHeight() const override { return 1; }
    bool holds(char32_t c) const override { return c % 2 == 0; }
    bool glyph(char32_t c, GlyphBitmap& out) const override {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        ++draws_[c % characters];
        ++mine;
        if (!holds(c)) {
            return false;
        }
        out.width = 8;
        out.height = 1;
        out.rows = {static_cast<std::uint8_t>(c)};
        return true;
    }
    mutable std::atomic<int> mine{0};

  private:
    std::array<std::atomic<int>, characters>& draws_;
};

TEST(DrawnAheadSource, CopiesShareTheWorkAndEveryGlyphIsTheSourcesOwnDrawnOnce) {
    std::array<std::atomic<int>, characters> draws{};
    auto source = std::make_shared<CountingSource>(draws);
    DrawnAheadSource ahead(
        source, [&] { return std::make_shared<CountingSource>(draws); }, 3);
    std::vector<char32_t> text;
    for (char32_t c = 0; c < characters; ++c) {
        text.push_back(c);
        text.push_back(c);  // twice, drawn once
    }
    ahead.drawAhead(text);
    for (char32_t c = 0; c < characters; ++c) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        GlyphBitmap cell;
        ASSERT_EQ(ahead.glyph(c, cell), c % 2 == 0);
        if (c % 2 == 0) {
            EXPECT_EQ(cell.rows, std::vector<std::uint8_t>{static_cast<std::uint8_t>(c)});
            EXPECT_EQ(draws[c], 1);
        }
    }
    int drawn = 0;
    for (const std::atomic<int>& count : draws) {
        drawn += count;
    }
    EXPECT_GT(drawn - source->mine, 0);  // by the copies
    // The asking thread drew the rest, and asked its own source again of the odd ones that a
    // copy found missing.
    EXPECT_GT(source->mine, 0);
}

TEST(DrawnAheadSource, AShortTextIsDrawnOnlyWhenAsked) {
    std::array<std::atomic<int>, characters> draws{};
    auto source = std::make_shared<CountingSource>(draws);
    int copies = 0;
    DrawnAheadSource ahead(source, [&]() -> std::shared_ptr<const GlyphSource> {
        ++copies;
        return std::make_shared<CountingSource>(draws);
    });
    const std::vector<char32_t> text{U'中', U'国'};
    ahead.drawAhead(text);
    EXPECT_EQ(copies, 0);
    GlyphBitmap cell;
    EXPECT_TRUE(ahead.glyph(U'你', cell));  // U+4F60, even
    EXPECT_EQ(source->mine, 1);
}

TEST(DrawnAheadSource, GoesWhileItsThreadsStillHaveWork) {
    std::array<std::atomic<int>, characters> draws{};
    auto source = std::make_shared<CountingSource>(draws);
    std::vector<char32_t> text;
    for (char32_t c = 0; c < 20 * characters; ++c) {
        text.push_back(c);
    }
    {
        DrawnAheadSource ahead(
            source, [&] { return std::make_shared<CountingSource>(draws); }, 2);
        ahead.drawAhead(text);
        GlyphBitmap cell;
        EXPECT_TRUE(ahead.glyph(0, cell));
    }
    int drawn = 0;
    for (const std::atomic<int>& count : draws) {
        drawn += count;
    }
    EXPECT_LT(drawn, 20 * static_cast<int>(characters));  // the queue was left, not finished
}

}  // namespace
}  // namespace kitvu
