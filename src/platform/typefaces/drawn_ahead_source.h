// A typeface source that draws each character once for the whole run, whichever thread asks
// first, and draws the characters of a text before they are asked for, on threads of its own:
// the first rasterisation of each character is what an outline costs, and a text of thousands
// of distinct hanzi would otherwise wait for them one by one.
//
// Every drawn glyph is kept, and handed to each thread that asks for it (those of plane 0
// without taking a lock: the renderers of a long text, on several threads, each ask for every
// glyph once, and most are drawn by then). A character asked for before a drawing thread took
// it is drawn at once by the asking thread; one that another thread is drawing is waited for.
// A FreeType face serves one thread at a time: a drawing thread keeps one while it has work,
// an asking thread borrows one for a glyph, and one more is opened (a copy of the source) only
// when none is free, so there are never more faces than threads drawing at once. An asking
// thread that finds none free and no more to be had puts its character first in line for the
// drawing threads and waits for it.
#pragma once

#include <array>
#include <atomic>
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
    // `copy` opens another source that draws as `source` does, for another thread; null: none,
    // and `source` draws under the lock, as one for which threads are not worth it (a strike).
    // `threads`: how many to draw ahead on; 0: as many as the machine has cores to spare, up
    // to 8.
    DrawnAheadSource(std::shared_ptr<const GlyphSource> source,
                     std::function<std::shared_ptr<const GlyphSource>()> copy,
                     unsigned threads = 0);
    ~DrawnAheadSource() override;
    DrawnAheadSource(const DrawnAheadSource&) = delete;
    DrawnAheadSource& operator=(const DrawnAheadSource&) = delete;

    std::int16_t lineHeight() const override { return lineHeight_; }
    bool holds(char32_t c) const override;
    bool glyph(char32_t c, GlyphBitmap& out) const override;
    bool concurrent() const override { return true; }

    // Hands the characters of `text` not asked for or told of before to the threads, and
    // returns; the threads start with the first text that leaves enough of them to be worth
    // it. From any thread.
    void drawAhead(std::span<const char32_t> text);

  private:
    enum class State : std::uint8_t { queued, drawing, drawn, missing };
    struct Entry {
        State state = State::queued;
        std::uint32_t waiters = 0;  // threads waiting for it to be drawn
        // Made for the first of them: each waits for its own character, not for any.
        std::unique_ptr<std::condition_variable> drawnOrLeft;
        GlyphBitmap glyph;
    };
    using Face = std::shared_ptr<const GlyphSource>;
    // The entries of 256 characters of plane 0 that are drawn or found missing, for good.
    struct Published {
        std::array<std::atomic<const Entry*>, 256> entries{};
    };

    // The entry of c when it is drawn or missing and c is in plane 0, else null; takes no lock.
    const Entry* published(char32_t c) const;
    // Makes the finished entry of c readable without the lock (the lock held).
    void publish(char32_t c, const Entry& entry) const;

    // A face no other thread is using: an idle one, else a new copy while there are fewer than
    // the most (unlocking `lock` meanwhile), else null.
    Face spareFace(std::unique_lock<std::mutex>& lock) const;
    // The same, waiting for a face to be given back when there is none.
    Face borrowFace(std::unique_lock<std::mutex>& lock) const;
    void giveBack(Face face) const;
    // Draws the character of `entry`, which the caller has marked as being drawn, with `face`
    // (null: the only face, under the lock), and keeps what it drew (entries are never
    // removed). Unlocks `lock` while drawing; an exception leaves the character to be drawn
    // when asked again.
    void draw(char32_t c, Entry& entry, const GlyphSource* face,
              std::unique_lock<std::mutex>& lock) const;
    // Waits for the entry to be drawn (or left by a thread that failed), the lock held.
    void waitFor(Entry& entry, std::unique_lock<std::mutex>& lock) const;
    void work();

    std::function<std::shared_ptr<const GlyphSource>()> copy_;
    std::int16_t lineHeight_;

    std::mutex toldMutex_;  // over the characters told of by drawAhead()
    std::vector<bool> toldInPlane0_ = std::vector<bool>(0x10000);
    std::unordered_set<char32_t> toldBeyond_;

    unsigned threads_;

    mutable std::mutex mutex_;
    mutable std::condition_variable faceFree_;             // a face is given back
    mutable std::condition_variable queuedSome_;           // work for the threads, or time to stop
    mutable std::unordered_map<char32_t, Entry> entries_;  // never removed: published point here
    mutable std::array<std::atomic<Published*>, 256> published_{};
    mutable std::vector<std::unique_ptr<Published>> publishedBlocks_;
    mutable std::deque<char32_t> queue_;  // an asking thread puts what it waits for first
    mutable std::vector<Face> idle_;      // faces no thread is using
    // With no copies, the one face, used under the lock: a strike's glyphs cost less than
    // handing a face from thread to thread.
    Face only_;
    mutable unsigned faces_ = 1;  // opened or being opened
    mutable unsigned mostFaces_;
    mutable unsigned waitingForFaces_ = 0;
    unsigned idleWorkers_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace kitvu
