// A typeface source that draws the characters of a text before they are asked for, on
// threads of its own, each with a FreeType face of its own (a face serves one thread at a
// time): the first rasterisation of each character is what an outline costs, and a text of
// thousands of distinct hanzi would otherwise wait for them one by one. The threads work
// while the renderer lays out and writes what is drawn already. A character asked for before
// a thread took it is drawn at once on the asking thread; one a thread is drawing is waited
// for. Characters it was not told of, and short texts, are drawn when asked, as by the source
// it wraps.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "font/glyph_source.h"

namespace kitvu {

class DrawnAheadSource : public GlyphSource {
  public:
    // `copy` opens another source that draws as `source` does, for a thread; null: none.
    // `threads`: how many to draw on; 0: as many as the machine has cores to spare, up to 8.
    DrawnAheadSource(std::shared_ptr<const GlyphSource> source,
                     std::function<std::shared_ptr<const GlyphSource>()> copy,
                     unsigned threads = 0);
    ~DrawnAheadSource() override;
    DrawnAheadSource(const DrawnAheadSource&) = delete;
    DrawnAheadSource& operator=(const DrawnAheadSource&) = delete;

    std::int16_t lineHeight() const override { return source_->lineHeight(); }
    bool holds(char32_t c) const override { return source_->holds(c); }
    // Asked from one thread at a time, as drawAhead().
    bool glyph(char32_t c, GlyphBitmap& out) const override;

    // Hands the characters of `text` not drawn or told of before to the threads, and returns;
    // the threads start with the first text that has enough new characters to be worth them.
    void drawAhead(std::span<const char32_t> text);

  private:
    enum class Pending : std::uint8_t { queued, drawing };
    void work();

    std::shared_ptr<const GlyphSource> source_;
    std::function<std::shared_ptr<const GlyphSource>()> copy_;
    unsigned threads_;
    std::unordered_set<char32_t> told_;
    std::vector<std::thread> workers_;

    mutable std::mutex mutex_;
    mutable std::condition_variable drawnOne_;  // a thread finished the character waited for
    static constexpr char32_t noCharacter = 0xFFFFFFFF;
    mutable char32_t waitingFor_ = noCharacter;  // by the asking thread
    std::condition_variable queuedSome_;         // work for the threads, or time to stop
    std::deque<char32_t> queue_;
    mutable std::unordered_map<char32_t, Pending> pending_;    // queued or being drawn
    mutable std::unordered_map<char32_t, GlyphBitmap> ahead_;  // drawn, not yet asked for
    bool stopping_ = false;
};

}  // namespace kitvu
