#include "batch/parallel_render.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <system_error>

namespace kitvu {

namespace {

// Text taken for a chunk that no worker has drawn yet, at most: a line of any length streams.
constexpr std::size_t heldTextBytes = 1024 * 1024;
// A worker more for each this much of a text of known length.
constexpr std::size_t textBytesPerWorker = 16 * 1024;
// The art written at once, at most (the pieces of one write, and their bytes).
constexpr std::size_t batchPieces = 64;
constexpr std::size_t batchArtBytes = 1024 * 1024;

}  // namespace

unsigned parallelThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

bool addressSpaceBounded() {
    rlimit limit{};
    return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

bool goesToThreads(const RenderOptions& options, const ThreadsQuestion& run) {
    return TextRenderer::continuesArt(options) && run.ownGlyphsOnly && !run.namesSources &&
           !run.toAReader && parallelThreads() > 1 && !addressSpaceBounded();
}

struct ParallelRender::Chunk {
    std::size_t index = 0;
    std::deque<std::string> input;
    std::size_t inputBytes = 0;  // in `input`
    std::size_t textBytes = 0;   // all it was given
    bool closed = false;         // its text is complete
    bool last = false;           // the end of the whole text
    bool endArt = true;
    bool taken = false;
    std::deque<std::string> art;  // made, not yet written
    std::size_t artBytes = 0;     // in `art`
    bool done = false;
    std::vector<MissingCharacter> missing;
    // Its worker waits here: for input, or to be the chunk written.
    std::condition_variable changed;
};

ParallelRender::ParallelRender(MakePipeline make, WriteOut writeOut, ParallelSettings settings)
    : make_(std::move(make)), writeOut_(std::move(writeOut)), settings_(settings) {
    settings_.threads = std::max(1u, settings_.threads);
    if (settings_.chunksInFlight == 0) {
        settings_.chunksInFlight = 4 * static_cast<std::size_t>(settings_.threads);
    }
    settings_.chunksInFlight = std::max<std::size_t>(settings_.chunksInFlight, 2);
    workersWanted_ = settings_.threads;
    if (settings_.textBytes > 0) {
        // A text of known length gets no more workers than it has work for.
        workersWanted_ = static_cast<unsigned>(std::clamp<std::size_t>(
            settings_.textBytes / textBytesPerWorker, 1, settings_.threads));
    }
#ifdef __GLIBC__
    // Buffers of art come from the heap and stay there until the end: glibc would map big
    // blocks apart and unmap them when freed.
    ::mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

ParallelRender::~ParallelRender() {
    stopAll();
}

void ParallelRender::stopAll() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!finished_) {
            stopped_ = true;
        }
        wakeAll();
    }
    for (std::thread& worker : threads_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

void ParallelRender::wakeAll() {
    chunkReady_.notify_all();
    reader_.notify_all();
    for (const std::unique_ptr<Chunk>& chunk : chunks_) {
        chunk->changed.notify_all();
    }
}

bool ParallelRender::stopped() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}

void ParallelRender::write(std::string_view text) {
    rethrow();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!text.empty() && !stopped_) {
        if (chunks_.empty() || chunks_.back()->closed) {
            openChunk(lock);
            if (stopped_) {
                return;
            }
        }
        Chunk& chunk = *chunks_.back();
        const std::size_t target = settings_.chunkBytes;
        // The chunk ends at the first line end once it holds `target` bytes.
        std::size_t cut = std::string_view::npos;
        if (chunk.textBytes + text.size() >= target) {
            cut = text.find('\n', chunk.textBytes >= target ? 0 : target - chunk.textBytes - 1);
        }
        const std::size_t take =
            std::min(cut == std::string_view::npos ? text.size() : cut + 1, heldTextBytes);
        const bool closes = cut != std::string_view::npos && take == cut + 1;
        if (chunk.inputBytes >= heldTextBytes) {
            startWorkers(lock, settings_.threads);
        }
        readerWaits_ = ReaderWait::input;
        reader_.wait(lock, [&] { return stopped_ || chunk.inputBytes < heldTextBytes; });
        readerWaits_ = ReaderWait::none;
        if (stopped_) {
            return;
        }
        chunk.input.emplace_back(text.substr(0, take));
        chunk.inputBytes += take;
        chunk.textBytes += take;
        textTaken_ += take;
        text.remove_prefix(take);
        if (closes) {
            chunk.closed = true;  // with its last piece, so that its worker sees both at once
        }
        chunk.changed.notify_one();
    }
    if (!stopped_) {
        startWorkers(lock, settings_.threads);
    }
}

void ParallelRender::openChunk(std::unique_lock<std::mutex>& lock) {
    if (chunks_.size() >= settings_.chunksInFlight) {
        startWorkers(lock, settings_.threads);
        // Until there is room for several: one wake-up for many chunks, not one each.
        readerWaits_ = ReaderWait::room;
        reader_.wait(lock, [this] { return stopped_ || roomForChunks(); });
        readerWaits_ = ReaderWait::none;
    }
    if (stopped_) {
        return;
    }
    auto chunk = std::make_unique<Chunk>();
    chunk->index = nextIndex_++;
    chunks_.push_back(std::move(chunk));
    ++untaken_;
    chunkReady_.notify_one();
    // One worker for the first chunk at once; the others once the text at hand is cut.
    startWorkers(lock, 1);
}

void ParallelRender::startWorkers(std::unique_lock<std::mutex>& lock, unsigned count) {
    count = std::min(count, workersWanted_);
    if (threads_.size() >= count || cannotStart_) {
        return;
    }
    // Outside the lock: a thread takes a tenth of a millisecond to start, and the workers
    // that run wait for the lock meanwhile. (Only the reading thread starts them.)
    lock.unlock();
    while (threads_.size() < count && !cannotStart_) {
        startWorker();
    }
    lock.lock();
}

void ParallelRender::startWorker() {
    try {
        threads_.emplace_back([this] { guarded([this] { work(); }); });
    } catch (const std::system_error&) {
        // The system has no thread to spare: the workers there are go on alone.
        if (threads_.empty()) {
            throw std::bad_alloc();
        }
        cannotStart_ = true;
    }
}

void ParallelRender::guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!thrown_) {
            thrown_ = std::current_exception();
        }
        stopped_ = true;
        wakeAll();
    }
}

void ParallelRender::rethrow() {
    std::exception_ptr thrown;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        thrown = thrown_;
    }
    if (thrown) {
        stopAll();
        std::rethrow_exception(thrown);
    }
}

void ParallelRender::work() {
    RenderPipeline pipeline = make_();
    std::string out;
    out.reserve(2 * settings_.pieceBytes);
    Chunk* current = nullptr;
    pipeline.renderer->setHandOn([&](std::string& made) {
        if (made.size() >= settings_.pieceBytes) {
            deliver(*current, made);
        }
    });
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Once the last chunk is taken a worker is done: it ends while the others draw, not
        // after them.
        chunkReady_.wait(lock, [this] { return stopped_ || textEnded_ || untaken_ > 0; });
        if (stopped_ || untaken_ == 0) {
            return;
        }
        current = chunks_[chunks_.size() - untaken_].get();
        --untaken_;
        current->taken = true;
        lock.unlock();
        try {
            draw(pipeline, *current, out);
        } catch (const Stop&) {
            return;
        }
        lock.lock();
    }
}

void ParallelRender::draw(RenderPipeline& pipeline, Chunk& chunk, std::string& out) {
    TextRenderer& renderer = *pipeline.renderer;
    if (chunk.index == 0) {
        renderer.begin(out);
    } else {
        renderer.continueText(out);
    }
    for (;;) {
        std::string piece;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (chunk.input.empty() && !chunk.closed && !stopped_) {
                // The input comes slowly: what is made goes out before the wait for more, so
                // that each line shows as soon as it is complete.
                if (!out.empty()) {
                    lock.unlock();
                    deliver(chunk, out);
                    lock.lock();
                }
                chunk.changed.wait(
                    lock, [&] { return stopped_ || !chunk.input.empty() || chunk.closed; });
            }
            if (stopped_) {
                throw Stop{};
            }
            if (chunk.input.empty()) {
                break;
            }
            piece = std::move(chunk.input.front());
            chunk.input.pop_front();
            chunk.inputBytes -= piece.size();
            if (readerWaits_ == ReaderWait::input) {
                reader_.notify_one();
            }
        }
        renderer.write(piece, out);
    }
    if (chunk.last && chunk.endArt) {
        renderer.finish(out);
    }
    if (!out.empty()) {
        deliver(chunk, out);
    }
    std::vector<MissingCharacter> missing = renderer.takeMissing();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        chunk.missing = std::move(missing);
        chunk.done = true;
        if (!writing_ && chunks_.front().get() == &chunk) {
            writeFront(lock);
        }
    }
}

void ParallelRender::deliver(Chunk& chunk, std::string& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The chunks ahead of the one being written hold only so much art between them: at large
    // sizes a chunk of a few lines is megabytes, and every buffer more is pages the system
    // must clear.
    if (chunks_.front().get() != &chunk && heldArt_ >= settings_.heldArtBytes) {
        ++budgetWaiters_;
        chunk.changed.wait(
            lock, [&] { return stopped_ || chunks_.front().get() == &chunk || heldArtFell(); });
        --budgetWaiters_;
    }
    if (stopped_) {
        throw Stop{};
    }
    if (chunks_.front().get() == &chunk && !writing_ && chunk.art.empty()) {
        // The art written next goes out from here: no other thread to wake, and the buffer,
        // still in this core's cache, is filled again.
        writing_ = true;
        lock.unlock();
        const bool written = writeOut_(std::span<const std::string>(&out, 1));
        out.clear();
        lock.lock();
        writing_ = false;
        if (!written) {
            stopped_ = true;
            wakeAll();
        }
        if (stopped_) {
            throw Stop{};
        }
        return;
    }
    heldArt_ += out.size();
    chunk.artBytes += out.size();
    chunk.art.push_back(std::move(out));
    out = std::string();
    if (!spare_.empty()) {
        out.swap(spare_.back());
        spare_.pop_back();
    }
    if (!writing_ && chunks_.front().get() == &chunk) {
        writeFront(lock);
    }
    lock.unlock();
    if (out.capacity() < 2 * settings_.pieceBytes) {
        out.reserve(2 * settings_.pieceBytes);
    }
}

void ParallelRender::writeFront(std::unique_lock<std::mutex>& lock) {
    writing_ = true;
    std::vector<std::string> batch;
    std::vector<std::unique_ptr<Chunk>> written;  // dropped, merged once their art is out
    while (!stopped_) {
        // All the art made in line, up to a limit, goes out in one write: each write costs
        // something of its own besides its bytes, and the early chunks and those near the end
        // make less than a piece each.
        std::size_t batchBytes = 0;
        while (!chunks_.empty() && batchBytes < batchArtBytes && batch.size() < batchPieces) {
            Chunk& head = *chunks_.front();
            if (!head.art.empty()) {
                batchBytes += head.art.front().size();
                head.artBytes -= head.art.front().size();
                batch.push_back(std::move(head.art.front()));
                head.art.pop_front();
                continue;
            }
            if (!head.done) {
                // Its worker writes what it makes from now on.
                break;
            }
            written.push_back(std::move(chunks_.front()));
            chunks_.pop_front();
            if (!chunks_.empty()) {
                chunks_.front()->changed.notify_one();  // its worker may wait to be written
            }
            if (readerWaits_ == ReaderWait::room && roomForChunks()) {
                reader_.notify_one();
            }
        }
        if (batch.empty() && written.empty()) {
            break;
        }
        lock.unlock();
        const bool fine = batch.empty() || writeOut_(batch);
        for (const std::unique_ptr<Chunk>& chunk : written) {
            // Not under the lock that every thread takes.
            if (!chunk->missing.empty()) {
                merge(*chunk);
            }
        }
        written.clear();
        lock.lock();
        // Held until written, so that the art in memory stays within the budget.
        heldArt_ -= batchBytes;
        if (budgetWaiters_ > 0 && heldArtFell()) {
            for (const std::unique_ptr<Chunk>& chunk : chunks_) {
                chunk->changed.notify_one();
            }
        }
        for (std::string& piece : batch) {
            piece.clear();
            // Kept for their room: fresh pages cost more than the art written into them.
            spare_.push_back(std::move(piece));
        }
        batch.clear();
        if (!fine) {
            stopped_ = true;
            wakeAll();
        }
    }
    writing_ = false;
    if (readerWaits_ == ReaderWait::end && chunks_.empty()) {
        reader_.notify_one();
    }
}

void ParallelRender::merge(Chunk& chunk) {
    std::vector<MissingCharacter> fresh;
    for (const MissingCharacter& missing : chunk.missing) {
        const std::uint64_t key =
            (static_cast<std::uint64_t>(missing.invalidByte) << 32) | missing.value;
        if (seenMissing_.insert(key).second) {
            fresh.push_back(missing);
        }
    }
    if (!fresh.empty()) {
        const std::lock_guard<std::mutex> lock(mutex_);
        newMissing_.insert(newMissing_.end(), fresh.begin(), fresh.end());
        anyMissing_ = true;
    }
}

void ParallelRender::finish(bool endArt) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!stopped_) {
            if (chunks_.empty() || chunks_.back()->closed) {
                openChunk(lock);
            }
        }
        if (!stopped_) {
            Chunk& last = *chunks_.back();
            last.last = true;
            last.endArt = endArt;
            last.closed = true;
            last.changed.notify_one();
            textEnded_ = true;
            chunkReady_.notify_all();
            startWorkers(lock, settings_.threads);
            readerWaits_ = ReaderWait::end;
            // The last chunks are dropped as their art goes out: the end is once it is out.
            reader_.wait(lock, [this] { return stopped_ || (chunks_.empty() && !writing_); });
            readerWaits_ = ReaderWait::none;
        }
        finished_ = true;
    }
    stopAll();
    rethrow();
}

std::vector<MissingCharacter> ParallelRender::takeMissing() {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<MissingCharacter> taken;
    taken.swap(newMissing_);
    return taken;
}

bool ParallelRender::anyMissing() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return anyMissing_;
}

}  // namespace kitvu
