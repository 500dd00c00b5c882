#include "platform/typefaces/drawn_ahead_source.h"

#include <malloc.h>

#include <algorithm>
#include <system_error>

namespace kitvu {

namespace {

// Below this many new characters the threads cost more than they save.
constexpr std::size_t fewestForThreads = 64;
// Past 8 the glyphs come no faster than the renderer writes them.
constexpr unsigned mostThreads = 8;

unsigned threadsToSpare() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 2 ? 0 : std::min(mostThreads, cores - 1);
}

}  // namespace

// A face borrowed for one glyph, given back however the drawing ends.
class DrawnAheadSource::Lent {
  public:
    Lent(const DrawnAheadSource& source, std::unique_lock<std::mutex>& lock)
        : source_(source), lock_(lock), face_(source.borrowFace(lock)) {}
    ~Lent() {
        if (!lock_.owns_lock()) {
            lock_.lock();
        }
        source_.giveBack(std::move(face_));
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    const GlyphSource& operator*() const { return *face_; }

  private:
    const DrawnAheadSource& source_;
    std::unique_lock<std::mutex>& lock_;
    Face face_;
};

DrawnAheadSource::DrawnAheadSource(std::shared_ptr<const GlyphSource> source,
                                   std::function<std::shared_ptr<const GlyphSource>()> copy,
                                   unsigned threads)
    : copy_(std::move(copy)),
      lineHeight_(source->lineHeight()),
      threads_(threads != 0 ? threads : threadsToSpare()),
      // A face for each drawing thread and one for the threads that ask.
      mostFaces_(copy_ ? threads_ + 1 : 1) {
    idle_.push_back(std::move(source));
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

DrawnAheadSource::Face DrawnAheadSource::borrowFace(std::unique_lock<std::mutex>& lock) const {
    for (;;) {
        if (!idle_.empty()) {
            Face face = std::move(idle_.back());
            idle_.pop_back();
            return face;
        }
        if (faces_ < mostFaces_) {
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
            continue;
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

void DrawnAheadSource::draw(char32_t c, Entry& entry, std::unique_lock<std::mutex>& lock) const {
    GlyphBitmap drawn;
    bool held = false;
    try {
        const Lent face(*this, lock);
        lock.unlock();
        held = (*face).glyph(c, drawn);
    } catch (...) {
        // The lock is held again (the face was given back): a waiting thread draws it.
        entry.state = State::queued;
        if (entry.waiters > 0) {
            drawnOne_.notify_all();
        }
        throw;
    }
    entry.state = held ? State::drawn : State::missing;
    entry.glyph = std::move(drawn);
    // Only then: a wake-up is dear to a thread that is busy.
    if (entry.waiters > 0) {
        drawnOne_.notify_all();
    }
}

bool DrawnAheadSource::holds(char32_t c) const {
    std::unique_lock lock(mutex_);
    const auto found = entries_.find(c);
    if (found != entries_.end() && found->second.state >= State::drawn) {
        return found->second.state == State::drawn;
    }
    const Lent face(*this, lock);
    lock.unlock();
    return (*face).holds(c);
}

bool DrawnAheadSource::glyph(char32_t c, GlyphBitmap& out) const {
    std::unique_lock lock(mutex_);
    Entry& entry = entries_[c];
    while (entry.state == State::drawing) {
        ++entry.waiters;
        drawnOne_.wait(lock);
        --entry.waiters;
    }
    if (entry.state == State::queued) {
        entry.state = State::drawing;  // the threads pass it over
        draw(c, entry, lock);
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
        // that: 8 threads drawing 3,755 glyphs at 12 px took 40 ms, now 27.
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
    for (;;) {
        ++idleWorkers_;
        queuedSome_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idleWorkers_;
        if (stopping_) {
            return;
        }
        const char32_t c = queue_.front();
        queue_.pop_front();
        const auto found = entries_.find(c);
        if (found == entries_.end() || found->second.state != State::queued) {
            continue;  // taken by an asking thread
        }
        found->second.state = State::drawing;
        try {
            draw(c, found->second, lock);
        } catch (...) {  // out of memory: left to be drawn when asked
        }
    }
}

}  // namespace kitvu
