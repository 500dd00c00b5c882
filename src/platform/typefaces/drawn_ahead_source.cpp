#include "platform/typefaces/drawn_ahead_source.h"

#include <malloc.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace kitvu {

namespace {

// Below this many new characters the threads cost more than they save.
constexpr std::size_t fewestForThreads = 64;
// At most 8: beyond that the renderer, not the drawing, sets the pace, and more threads only
// take cores from it.
constexpr unsigned mostThreads = 8;

unsigned threadsToSpare() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 2 ? 0 : std::min(mostThreads, cores - 1);
}

}  // namespace

DrawnAheadSource::DrawnAheadSource(std::shared_ptr<const GlyphSource> source,
                                   std::function<std::shared_ptr<const GlyphSource>()> copy,
                                   unsigned threads)
    : copy_(std::move(copy)),
      lineHeight_(source->lineHeight()),
      threads_(threads != 0 ? threads : threadsToSpare()),
      // A face for each drawing thread, and for each thread that asks (the renderers of a long
      // text, up to as many) to draw what no drawing thread has taken: a face draws one glyph at
      // a time, and threads sharing one would wait for each other.
      mostFaces_(copy_ ? threads_ + std::max(threads_, 1u) : 1) {
    if (copy_) {
        idle_.push_back(std::move(source));
    } else {
        only_ = std::move(source);
    }
}

DrawnAheadSource::~DrawnAheadSource() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    queuedSome_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

DrawnAheadSource::Face DrawnAheadSource::spareFace(std::unique_lock<std::mutex>& lock) const {
    while (idle_.empty() && faces_ < mostFaces_) {
        ++faces_;
        lock.unlock();
        Face face;
        try {
            face = copy_();
        } catch (...) {  // no memory for another face: the ones there are will do
        }
        lock.lock();
        if (face != nullptr) {
            return face;
        }
        --faces_;
        mostFaces_ = faces_;
    }
    if (idle_.empty()) {
        return nullptr;
    }
    Face face = std::move(idle_.back());
    idle_.pop_back();
    return face;
}

DrawnAheadSource::Face DrawnAheadSource::borrowFace(std::unique_lock<std::mutex>& lock) const {
    for (;;) {
        if (Face face = spareFace(lock)) {
            return face;
        }
        ++waitingForFaces_;
        faceFree_.wait(lock);
        --waitingForFaces_;
    }
}

void DrawnAheadSource::giveBack(Face face) const {
    idle_.push_back(std::move(face));
    if (waitingForFaces_ > 0) {
        faceFree_.notify_one();
    }
}

const DrawnAheadSource::Entry* DrawnAheadSource::published(char32_t c) const {
    if (c >= published_.size() * 256) {
        return nullptr;
    }
    const Published* block = published_[c >> 8].load(std::memory_order_acquire);
    return block != nullptr ? block->entries[c & 0xFF].load(std::memory_order_acquire) : nullptr;
}

void DrawnAheadSource::publish(char32_t c, const Entry& entry) const {
    if (c >= published_.size() * 256) {
        return;
    }
    Published* block = published_[c >> 8].load(std::memory_order_relaxed);
    if (block == nullptr) {
        try {
            publishedBlocks_.push_back(std::make_unique<Published>());
        } catch (const std::bad_alloc&) {
            return;  // asked for under the lock, as the characters beyond plane 0 are
        }
        block = publishedBlocks_.back().get();
        published_[c >> 8].store(block, std::memory_order_release);
    }
    block->entries[c & 0xFF].store(&entry, std::memory_order_release);
}

void DrawnAheadSource::draw(char32_t c, Entry& entry, const GlyphSource* face,
                            std::unique_lock<std::mutex>& lock) const {
    GlyphBitmap drawn;
    bool held = false;
    try {
        if (face == nullptr) {
            held = only_->glyph(c, drawn);
        } else {
            lock.unlock();
            held = face->glyph(c, drawn);
            lock.lock();
        }
    } catch (...) {
        if (!lock.owns_lock()) {
            lock.lock();
        }
        entry.state = State::queued;  // a waiting thread draws it
        if (entry.waiters > 0) {
            entry.drawnOrLeft->notify_all();
        }
        throw;
    }
    entry.state = held ? State::drawn : State::missing;
    entry.glyph = std::move(drawn);
    publish(c, entry);
    // Only then: a wake-up is dear to a thread that is busy.
    if (entry.waiters > 0) {
        entry.drawnOrLeft->notify_all();
    }
}

void DrawnAheadSource::waitFor(Entry& entry, std::unique_lock<std::mutex>& lock) const {
    if (entry.drawnOrLeft == nullptr) {
        entry.drawnOrLeft = std::make_unique<std::condition_variable>();
    }
    ++entry.waiters;
    entry.drawnOrLeft->wait(lock);
    --entry.waiters;
}

bool DrawnAheadSource::holds(char32_t c) const {
    if (const Entry* done = published(c)) {
        return done->state == State::drawn;
    }
    std::unique_lock lock(mutex_);
    const auto found = entries_.find(c);
    if (found != entries_.end() && found->second.state >= State::drawn) {
        return found->second.state == State::drawn;
    }
    if (only_ != nullptr) {
        return only_->holds(c);
    }
    Face face = borrowFace(lock);
    lock.unlock();
    const bool held = face->holds(c);  // asks nothing that can fail
    lock.lock();
    giveBack(std::move(face));
    return held;
}

bool DrawnAheadSource::glyph(char32_t c, GlyphBitmap& out) const {
    if (const Entry* done = published(c)) {
        if (done->state == State::missing) {
            return false;
        }
        out = done->glyph;
        return true;
    }
    std::unique_lock lock(mutex_);
    Entry& entry = entries_[c];
    while (entry.state == State::queued || entry.state == State::drawing) {
        if (entry.state == State::drawing) {
            waitFor(entry, lock);
            continue;
        }
        if (only_ != nullptr) {
            entry.state = State::drawing;
            draw(c, entry, nullptr, lock);
            continue;
        }
        Face face = spareFace(lock);  // may unlock: what became of the entry is seen again
        if (face != nullptr) {
            if (entry.state == State::queued) {
                entry.state = State::drawing;  // the threads pass it over
                try {
                    draw(c, entry, face.get(), lock);
                } catch (...) {
                    giveBack(std::move(face));
                    throw;
                }
            }
            giveBack(std::move(face));
            continue;
        }
        if (entry.state != State::queued) {
            continue;
        }
        if (workers_.empty()) {
            ++waitingForFaces_;
            faceFree_.wait(lock);
            --waitingForFaces_;
            continue;
        }
        // Every face is drawing for a thread: the next one drawn is this.
        queue_.push_front(c);
        queuedSome_.notify_one();
        waitFor(entry, lock);
    }
    if (entry.state == State::missing) {
        return false;
    }
    out = entry.glyph;
    return true;
}

void DrawnAheadSource::drawAhead(std::span<const char32_t> text) {
    // What was told before is passed over without the lock that the drawing threads take for
    // every glyph: a long text holds few new characters.
    std::vector<char32_t> told;
    {
        const std::lock_guard lock(toldMutex_);
        for (const char32_t c : text) {
            bool fresh = false;
            if (c < toldInPlane0_.size()) {
                fresh = !toldInPlane0_[c];
                toldInPlane0_[c] = true;
            } else {
                fresh = toldBeyond_.insert(c).second;
            }
            if (fresh) {
                told.push_back(c);
            }
        }
    }
    std::size_t fresh = 0;
    const std::lock_guard lock(mutex_);
    if (threads_ == 0 || !copy_ || stopping_) {
        return;  // drawn when asked
    }
    for (const char32_t c : told) {
        if (entries_.try_emplace(c).second) {
            queue_.push_back(c);
            ++fresh;
        }
    }
    if (workers_.empty() && queue_.size() < fewestForThreads) {
        return;  // drawn when asked, unless more text follows
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(fresh, idleWorkers_); ++i) {
        queuedSome_.notify_one();
    }
    if (workers_.empty()) {
        // FreeType allocates and frees as it draws each glyph, and each thread has a heap of its
        // own; by default glibc hands the top of a heap back to the system and takes it again
        // glyph after glyph, and each time takes the process's memory-map lock, which every
        // other thread's page faults then wait for. Keeping 4 MB at the top of each heap ends
        // that give and take.
        ::mallopt(M_TOP_PAD, 4 * 1024 * 1024);
    }
    while (workers_.size() < threads_) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            threads_ =
                static_cast<unsigned>(workers_.size());  // what they leave is drawn when asked
        }
    }
}

void DrawnAheadSource::work() {
    std::unique_lock lock(mutex_);
    Face mine;  // kept while there is work, so that it does not go from thread to thread
    for (;;) {
        if (queue_.empty() && mine != nullptr) {
            giveBack(std::move(mine));
            mine = nullptr;
        }
        ++idleWorkers_;
        queuedSome_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idleWorkers_;
        if (stopping_) {
            break;
        }
        const char32_t c = queue_.front();
        queue_.pop_front();
        const auto found = entries_.find(c);
        if (found == entries_.end() || found->second.state != State::queued) {
            continue;  // taken by an asking thread, or put first again
        }
        if (mine == nullptr) {
            mine = borrowFace(lock);
            if (found->second.state != State::queued) {
                continue;  // taken meanwhile
            }
        }
        found->second.state = State::drawing;
        try {
            draw(c, found->second, mine.get(), lock);
        } catch (...) {  // out of memory: left to be drawn when asked
        }
    }
    if (mine != nullptr) {
        giveBack(std::move(mine));
    }
}

}  // namespace kitvu
