// The shared store of drawn glyphs under several threads: every glyph comes out as the source
// draws it, each character is drawn once for all the threads that ask, no face is used by two
// threads at once, and there are never more faces than threads drawing; a short text waits to
// be asked; the source can go while its threads still have work.
#include "platform/typefaces/drawn_ahead_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <random>
#include <thread>

namespace kitvu {
namespace {

constexpr char32_t characters = 400;

struct Counts {
    std::array<std::atomic<int>, characters> draws{};
    std::atomic<int> faces{0};
    std::atomic<bool> sharedFace{false};  // a face was drawing for two threads at once

    int total() const {
        int sum = 0;
        for (const std::atomic<int>& count : draws) {
            sum += count;
        }
        return sum;
    }
};

// One face: draws each even character as a 1 x 1 cell whose one byte is the character's low
// bits, slowly as an outline is drawn; odd ones it lacks. Counts every draw.
class CountingFace : public GlyphSource {
  public:
    explicit CountingFace(Counts& counts) : counts_(counts) { ++counts_.faces; }
    std::int16_t lineHeight() const override { return 1; }
    bool holds(char32_t c) const override { return c % 2 == 0; }
    bool glyph(char32_t c, GlyphBitmap& out) const override {
        if (busy_.exchange(true)) {
            counts_.sharedFace = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        ++counts_.draws[c % characters];
        ++mine;
        busy_ = false;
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
    Counts& counts_;
    mutable std::atomic<bool> busy_{false};
};

constexpr unsigned askingThreads = 4;

std::vector<char32_t> everyCharacterTwice() {
    std::vector<char32_t> text;
    for (char32_t c = 0; c < characters; ++c) {
        text.push_back(c);
        text.push_back(c);
    }
    return text;
}

// Four threads ask for every character (each told of the text, as the renderers of a long
// text are) while the source draws ahead on `drawingThreads`; null `copy`: one face only.
void askAtOnce(Counts& counts, std::function<std::shared_ptr<const GlyphSource>()> copy,
               unsigned drawingThreads, int& wrong) {
    DrawnAheadSource ahead(std::make_shared<CountingFace>(counts), std::move(copy), drawingThreads);
    ASSERT_TRUE(ahead.concurrent());
    std::vector<std::thread> askers;
    std::atomic<int> mistakes{0};
    for (unsigned asker = 0; asker < askingThreads; ++asker) {
        askers.emplace_back([&, asker] {
            std::vector<char32_t> order = everyCharacterTwice();
            std::shuffle(order.begin(), order.end(), std::mt19937(asker));
            ahead.drawAhead(order);
            for (const char32_t c : order) {
                GlyphBitmap cell;
                const bool held = ahead.glyph(c, cell);
                if (held != (c % 2 == 0) || ahead.holds(c) != held ||
                    (held &&
                     cell.rows != std::vector<std::uint8_t>{static_cast<std::uint8_t>(c)})) {
                    ++mistakes;
                }
            }
        });
    }
    for (std::thread& asker : askers) {
        asker.join();
    }
    wrong = mistakes;
}

void expectEachDrawnOnceOnOneThreadAtATime(const Counts& counts) {
    for (char32_t c = 0; c < characters; ++c) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_EQ(counts.draws[c], 1);  // the ones it lacks too: found missing once
    }
    EXPECT_FALSE(counts.sharedFace);
}

TEST(DrawnAheadSource, ThreadsAskingAtOnceGetTheSourcesGlyphsEachDrawnOnceForAll) {
    Counts counts;
    constexpr unsigned drawingThreads = 3;
    int wrong = 0;
    askAtOnce(
        counts, [&] { return std::make_shared<CountingFace>(counts); }, drawingThreads, wrong);
    EXPECT_EQ(wrong, 0);
    expectEachDrawnOnceOnOneThreadAtATime(counts);
    EXPECT_GE(counts.faces, 2);  // the drawing was spread
    // No more faces than threads that draw at once.
    EXPECT_LE(counts.faces, static_cast<int>(drawingThreads + askingThreads));
}

TEST(DrawnAheadSource, WithNoCopiesItsOneFaceDrawsForEveryThreadInTurn) {
    Counts counts;
    int wrong = 0;
    askAtOnce(counts, nullptr, 3, wrong);
    EXPECT_EQ(wrong, 0);
    expectEachDrawnOnceOnOneThreadAtATime(counts);
    EXPECT_EQ(counts.faces, 1);
}

TEST(DrawnAheadSource, AShortTextIsDrawnOnlyWhenAskedWithTheSourceItself) {
    Counts counts;
    auto source = std::make_shared<CountingFace>(counts);
    DrawnAheadSource ahead(source, [&] { return std::make_shared<CountingFace>(counts); });
    const std::vector<char32_t> text{U'中', U'国'};
    ahead.drawAhead(text);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(counts.total(), 0);
    GlyphBitmap cell;
    EXPECT_FALSE(ahead.glyph(U'中', cell));  // U+4E2D, odd: the source lacks it
    EXPECT_EQ(source->mine, 1);
    EXPECT_EQ(counts.faces, 1);
}

TEST(DrawnAheadSource, WithNoMoreFacesToBeHadEveryGlyphIsStillDrawnOnce) {
    Counts counts;
    DrawnAheadSource ahead(
        std::make_shared<CountingFace>(counts), [] { return nullptr; }, 3);
    const std::vector<char32_t> text = everyCharacterTwice();
    ahead.drawAhead(text);
    for (char32_t c = 0; c < characters; ++c) {
        GlyphBitmap cell;
        ASSERT_EQ(ahead.glyph(c, cell), c % 2 == 0);
    }
    EXPECT_EQ(counts.total(), static_cast<int>(characters));
}

// Runs out of memory at its first draw of `failing`, then draws it.
class FailingOnceFace : public GlyphSource {
  public:
    std::int16_t lineHeight() const override { return 1; }
    bool holds(char32_t) const override { return true; }
    bool glyph(char32_t c, GlyphBitmap& out) const override {
        if (c == failing && !failed_.exchange(true)) {
            throw std::bad_alloc();
        }
        out = {8, 1, {static_cast<std::uint8_t>(c)}};
        return true;
    }
    static constexpr char32_t failing = 7;

  private:
    mutable std::atomic<bool> failed_{false};
};

TEST(DrawnAheadSource, ADrawThatRunsOutOfMemoryIsDrawnWhenAskedAgain) {
    DrawnAheadSource ahead(std::make_shared<FailingOnceFace>(), {});
    GlyphBitmap cell;
    EXPECT_THROW(ahead.glyph(FailingOnceFace::failing, cell), std::bad_alloc);
    ASSERT_TRUE(ahead.glyph(FailingOnceFace::failing, cell));
    EXPECT_EQ(cell.rows, std::vector<std::uint8_t>{FailingOnceFace::failing});
}

TEST(DrawnAheadSource, GoesWhileItsThreadsStillHaveWork) {
    Counts counts;
    std::vector<char32_t> text;
    for (char32_t c = 0; c < 20 * characters; ++c) {
        text.push_back(c);
    }
    {
        DrawnAheadSource ahead(
            std::make_shared<CountingFace>(counts),
            [&] { return std::make_shared<CountingFace>(counts); }, 2);
        ahead.drawAhead(text);
        GlyphBitmap cell;
        EXPECT_TRUE(ahead.glyph(0, cell));
    }
    EXPECT_LT(counts.total(), 20 * static_cast<int>(characters));  // the queue was left
}

}  // namespace
}  // namespace kitvu
