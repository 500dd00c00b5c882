#include "platform/typefaces/drawn_ahead_source.h"

#include <algorithm>
#include <system_error>

namespace kitvu {

namespace {

// Below this many new characters the threads cost more than they save.
constexpr std::size_t fewestForThreads = 64;
// Each thread opens a face of its own (some 8 MB for Noto CJK); past 8 the glyphs come no
// faster than the renderer writes them.
constexpr unsigned mostThreads = 8;

unsigned threadsToSpare() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 2 ? 0 : std::min(mostThreads, cores - 1);
}

}  // namespace

DrawnAheadSource::DrawnAheadSource(std::shared_ptr<const GlyphSource> source,
                                   std::function<std::shared_ptr<const GlyphSource>()> copy,
                                   unsigned threads)
    : source_(std::move(source)),
      copy_(std::move(copy)),
      threads_(threads != 0 ? threads : threadsToSpare()) {}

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

bool DrawnAheadSource::glyph(char32_t c, GlyphBitmap& out) const {
    if (!workers_.empty()) {
        std::unique_lock lock(mutex_);
        for (;;) {
            const auto drawn = ahead_.find(c);
            if (drawn != ahead_.end()) {
                out = std::move(drawn->second);
                ahead_.erase(drawn);
                return true;
            }
            const auto pending = pending_.find(c);
            if (pending == pending_.end()) {
                break;  // not told of, or no thread could draw it: drawn here
            }
            if (pending->second == Pending::queued) {
                pending_.erase(pending);  // no thread has it yet: drawn here, and skipped there
                break;
            }
            waitingFor_ = c;
            drawnOne_.wait(lock);
            waitingFor_ = noCharacter;
        }
    }
    return source_->glyph(c, out);
}

void DrawnAheadSource::drawAhead(std::span<const char32_t> text) {
    std::vector<char32_t> fresh;
    for (const char32_t c : text) {
        if (told_.insert(c).second) {
            fresh.push_back(c);
        }
    }
    if (workers_.empty() && (fresh.size() < fewestForThreads || threads_ == 0 || !copy_)) {
        return;  // drawn when asked
    }
    {
        const std::lock_guard lock(mutex_);
        for (const char32_t c : fresh) {
            if (pending_.emplace(c, Pending::queued).second) {
                queue_.push_back(c);
            }
        }
    }
    queuedSome_.notify_all();
    while (workers_.size() < threads_) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: what they leave is drawn when asked
        }
    }
}

void DrawnAheadSource::work() {
    std::shared_ptr<const GlyphSource> own;
    try {
        own = copy_();
    } catch (...) {  // no face for this thread: the others, or the asking thread, draw
    }
    if (own == nullptr) {
        return;
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        queuedSome_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            return;
        }
        const char32_t c = queue_.front();
        queue_.pop_front();
        const auto pending = pending_.find(c);
        if (pending == pending_.end() || pending->second != Pending::queued) {
            continue;  // taken by the asking thread
        }
        pending->second = Pending::drawing;
        lock.unlock();
        GlyphBitmap cell;
        bool drawn = false;
        try {
            drawn = own->glyph(c, cell);
        } catch (...) {  // out of memory: left to be drawn when asked
        }
        lock.lock();
        pending_.erase(c);
        if (drawn) {
            try {
                ahead_.emplace(c, std::move(cell));
            } catch (...) {  // no room to keep it: drawn again when asked
            }
        }
        if (c == waitingFor_) {
            drawnOne_.notify_one();  // only then: a wake-up is dear when the asker is busy
        }
    }
}

}  // namespace kitvu
