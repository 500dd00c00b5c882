// `kitvu render` on several threads: the text is cut at line ends into chunks, each drawn by
// a renderer of its own on a worker thread, and the art of the chunks is written in the text's
// order, so that the bytes are those of one renderer drawing the whole text (only for the
// options whose lines do not depend on each other: see TextRenderer::continuesArt). The
// worker of the chunk written next writes its art itself, as it makes it; the art of the
// chunks after it waits, and is written by the worker that finds it first in line. Memory
// stays bounded: a fixed number of chunks is in flight, and the text is taken only while
// there is room; a chunk waiting for those before it holds only so much art, and a line of
// any length streams through its chunk. What no source could show is said in the text's
// order, each character once, as one renderer says it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "font/glyph_chain.h"
#include "render/text_renderer.h"

namespace kitvu {

// What one worker draws with: its renderer, and the chain of sources the renderer asks (null
// when the renderer owns its sources).
struct RenderPipeline {
    std::unique_ptr<GlyphChain> chain;
    std::unique_ptr<TextRenderer> renderer;
};

struct ParallelSettings {
    // Worker threads at most: one as the first chunk starts, the others once the text at
    // hand is cut.
    unsigned threads = 2;
    // The length of the whole text, if known (0: not), for fewer workers on a short one.
    std::size_t textBytes = 0;
    // Input bytes of a chunk before it ends at the next line end.
    std::size_t chunkBytes = 4 * 1024;
    // Chunks in flight (taken, drawn or being written); 0: four times the threads.
    std::size_t chunksInFlight = 0;
    // Art the chunks after the one being written hold between them before their workers wait.
    std::size_t heldArtBytes = 8 * 1024 * 1024;
    // Art written, or held for writing, in pieces of about this much.
    std::size_t pieceBytes = 512 * 1024;
};

// The machine's cores, up to 8: how many workers a long text gets.
unsigned parallelThreads();

// Under a bound on the address space (ulimit -v) a run stays on one thread: each thread's
// stack and allocator arena reserve tens of megabytes of it, whatever they use.
bool addressSpaceBounded();

// Whether a long text goes to threads: art that can be cut at line ends
// (TextRenderer::continuesArt), drawn from kitvu.fnt's own sources at their own size (with a
// typeface the time goes to its glyphs, which it draws on threads of its own), with no one
// asking which source drew what (--verbose), written where no reader sets the pace (a file,
// not a pipe or a terminal), on a machine of several cores and with no bound on the address
// space. Whether the text is long enough is known once its first parallelStartBytes are read.
struct ThreadsQuestion {
    bool ownGlyphsOnly = false;
    bool namesSources = false;
    bool toAReader = false;
};
bool goesToThreads(const RenderOptions& options, const ThreadsQuestion& run);
// A text this long goes to threads; below it, threads cost more than they win.
constexpr std::size_t parallelStartBytes = 32 * 1024;

class ParallelRender {
  public:
    // make: a new pipeline, for each worker (called on the worker's thread). writeOut: writes
    // pieces of art, one after the other, from one thread at a time; false stops the run (the
    // caller keeps why).
    using MakePipeline = std::function<RenderPipeline()>;
    using WriteOut = std::function<bool(std::span<const std::string> pieces)>;
    ParallelRender(MakePipeline make, WriteOut writeOut, ParallelSettings settings = {});
    ~ParallelRender();
    ParallelRender(const ParallelRender&) = delete;
    ParallelRender& operator=(const ParallelRender&) = delete;

    // The next piece of the text, cut anywhere; waits while the chunks in flight are full.
    void write(std::string_view text);
    // The text is over: draws the rest, ends the art (the end of the last line and what comes
    // after the blocks; endArt false: neither, as when the input failed) and returns when all
    // is written or the run stopped. What a thread threw (std::bad_alloc) is thrown here, and
    // by write() once it is known.
    void finish(bool endArt = true);
    // A write failed: the run stops, and what comes after is thrown away.
    bool stopped() const;

    // What no source could show, in the chunks written since the last call, in the text's
    // order, each character once for the whole text.
    std::vector<MissingCharacter> takeMissing();
    bool anyMissing() const;

  private:
    struct Chunk;
    struct Stop {};

    void openChunk(std::unique_lock<std::mutex>& lock);
    void append(std::unique_lock<std::mutex>& lock, std::string_view text);
    // Up to `count` workers (from the reading thread, which lets go of the lock meanwhile).
    void startWorkers(std::unique_lock<std::mutex>& lock, unsigned count);
    void startWorker();
    void work();
    void draw(RenderPipeline& pipeline, Chunk& chunk, std::string& out);
    void deliver(Chunk& chunk, std::string& out);
    // Under the lock, by a thread that finds no one writing: writes the art of the first
    // chunks as far as it is made, all there is in one write, and drops the chunks done. It
    // lets go of the lock while it writes; the art it finds meanwhile is written too.
    void writeFront(std::unique_lock<std::mutex>& lock);
    // Adds what a chunk written could not show to the run's list (by the thread that writes,
    // which alone keeps it until the end).
    void merge(Chunk& chunk);
    void stopAll();
    // Runs a thread's work; what it throws stops the run and is kept for the caller.
    void guarded(const std::function<void()>& work);
    void rethrow();
    void wakeAll();  // under the lock
    // The chunks in flight are down to half the most (under the lock).
    bool roomForChunks() const { return chunks_.size() <= settings_.chunksInFlight / 2; }
    // The art held is down to half the most: the workers that wait for room go on (not each
    // time a piece is written, which would wake them all to find room for one).
    bool heldArtFell() const { return heldArt_ <= settings_.heldArtBytes / 2; }

    MakePipeline make_;
    WriteOut writeOut_;
    ParallelSettings settings_;

    mutable std::mutex mutex_;
    std::condition_variable chunkReady_;  // idle workers: a chunk to take, the end, or stop
    std::condition_variable reader_;      // room for a chunk or input, the end, or stop
    // What the reading thread waits for, if it waits: room in its chunk for more text, room
    // for chunks, or the end of the writing.
    enum class ReaderWait { none, input, room, end };
    ReaderWait readerWaits_ = ReaderWait::none;
    std::deque<std::unique_ptr<Chunk>> chunks_;  // in the text's order; the first is written
    std::size_t nextIndex_ = 0;
    std::size_t textTaken_ = 0;   // bytes of text given to chunks
    std::size_t untaken_ = 0;     // chunks no worker has taken yet
    bool writing_ = false;        // a thread writes (at most one: the art goes out in order)
    unsigned workersWanted_ = 1;  // the threads, or fewer for a short text
    bool cannotStart_ = false;    // the system gave no thread the last time
    bool textEnded_ = false;      // the last chunk is closed
    bool finished_ = false;
    bool stopped_ = false;
    std::exception_ptr thrown_;
    std::vector<std::thread> threads_;
    std::vector<std::string> spare_;  // written buffers, for their room
    std::size_t heldArt_ = 0;         // made, not yet written
    unsigned budgetWaiters_ = 0;      // workers waiting for heldArt_ to fall

    // Kept by the thread that writes (writing_), until the end.
    std::unordered_set<std::uint64_t> seenMissing_;
    // Under the lock: what is said next, and whether anything was.
    std::vector<MissingCharacter> newMissing_;
    bool anyMissing_ = false;
};

}  // namespace kitvu
