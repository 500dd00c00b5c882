// A zlib stream of bytes that come in order, compressed in pieces of 512 KB on worker
// threads (one piece of a small input is compressed where it comes, without a thread). Each
// piece is a deflate stream of its own, primed with the 32 KB before it and ended on a byte by
// a sync flush, so that the pieces put together in order are one stream; its bytes depend only
// on the input, never on the number of threads. A piece is tried first with run-length
// matches alone, which is fast and as small as any level on art that compresses little (a
// text of few repeats); one that halves so is compressed again at zlib's default level, which
// finds the repeats that make such art small. A stream asked to be fast instead takes zlib's
// fastest level in one pass, for small pictures that are made while someone waits (a frame).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kitvu {

enum class DeflateEffort { smallest, fastest };

class ParallelDeflate {
  public:
    // `out` takes the stream's bytes in order, the zlib header first; `threads` at most.
    ParallelDeflate(std::function<void(const std::uint8_t*, std::size_t)> out, int threads,
                    DeflateEffort effort = DeflateEffort::smallest);
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;
    ~ParallelDeflate();

    // False (and nothing more taken) once zlib cannot be had or fails.
    bool add(const std::uint8_t* bytes, std::size_t length);
    bool addZeros(std::size_t length);
    // The last piece and the checksum.
    bool finish();

    static constexpr std::size_t pieceBytes = 512 * 1024;

  private:
    struct Piece {
        std::vector<std::uint8_t> dictionary;
        std::vector<std::uint8_t> input;
        std::vector<std::uint8_t> output;
        bool last = false;
        bool started = false;
        bool done = false;
        bool failed = false;
        unsigned long adler = 1;
    };

    void cut(bool last);
    static void compress(Piece& piece, DeflateEffort effort);
    // Writes the pieces done at the front, waiting for them while more than `inFlight` are
    // left: a piece for each worker and the one being filled, so memory stays flat.
    void writeDone(std::size_t inFlight);
    void work();

    std::function<void(const std::uint8_t*, std::size_t)> out_;
    int threads_;
    DeflateEffort effort_;
    bool failed_ = false;
    bool wroteHeader_ = false;
    unsigned long adler_ = 1;
    std::unique_ptr<Piece> filling_;
    std::vector<std::uint8_t> lastInput_;  // the piece before, for the next one's dictionary

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Piece>> pieces_;  // in order, not yet written
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

}  // namespace kitvu
