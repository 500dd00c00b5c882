/*
 * Compresses a stream of bytes into one zlib stream, piece by piece on several threads. add() and
 * addZeros() fill a piece, cut() queues it, and the workers compress queued pieces side by side.
 * writeDone() takes them from the front of the queue on the calling thread, so the output keeps
 * the input's order. mutex_ guards the queue and the flags of queued pieces; changed_ signals both
 * new work and finished pieces. finish() has to come last, as it writes the end of the stream.
 */
#include "platform/png/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>

namespace kitvu {

namespace {

constexpr std::size_t windowBytes = 32 * 1024;

}  // namespace

ParallelDeflate::ParallelDeflate(std::function<void(const std::uint8_t*, std::size_t)> out,
                                 int threads, DeflateEffort effort)
    : out_(std::move(out)),
      threads_(std::max(1, threads)),
      effort_(effort),
      filling_(std::make_unique<Piece>()) {}

ParallelDeflate::~ParallelDeflate() {
    {
        // Set under the lock, or a worker between its test and its sleep could miss the wake-up.
        // Workers look for unstarted pieces before they heed stopping_, so what is still queued is
        // compressed, then dropped unwritten.
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

bool ParallelDeflate::add(const std::uint8_t* bytes, std::size_t length) {
    while (length > 0 && !failed_) {
        // A full piece is cut at once, so there is room for at least one byte here and the loop
        // moves on.
        const std::size_t n = std::min(pieceBytes - filling_->input.size(), length);
        filling_->input.insert(filling_->input.end(), bytes, bytes + n);
        bytes += n;
        length -= n;
        if (filling_->input.size() == pieceBytes) {
            cut(false);
        }
    }
    return !failed_;
}

bool ParallelDeflate::addZeros(std::size_t length) {
    while (length > 0 && !failed_) {
        const std::size_t n = std::min(pieceBytes - filling_->input.size(), length);
        filling_->input.insert(filling_->input.end(), n, 0);
        length -= n;
        if (filling_->input.size() == pieceBytes) {
            cut(false);
        }
    }
    return !failed_;
}

bool ParallelDeflate::finish() {
    if (!failed_) {
        // Cut even when nothing is left to compress: the last piece closes the deflate stream and
        // brings the checksum after it.
        cut(true);
    }
    return !failed_;
}

void ParallelDeflate::cut(bool last) {
    std::unique_ptr<Piece> piece = std::move(filling_);
    filling_ = std::make_unique<Piece>();
    if (!last) {
        filling_->input.reserve(pieceBytes);
    }
    piece->last = last;
    piece->dictionary = lastInput_;
    // Room for the worst case, stored blocks, and the flush; made here, so that the pieces'
    // memory is the one thread's, used again from piece to piece, not kept by each worker.
    piece->output.resize(piece->input.size() + piece->input.size() / 8 + 1024);
    // Every piece but the last is whole, so the end of one piece is the window of the next.
    const std::size_t keep = std::min(windowBytes, piece->input.size());
    // Replaced after the piece took its copy as dictionary: this piece needs the tail before it,
    // the next one needs this piece's.
    lastInput_.assign(piece->input.end() - static_cast<std::ptrdiff_t>(keep), piece->input.end());
    // With one thread, or when all the input fitted into the last piece, the caller compresses by
    // itself and no worker is started.
    const bool alone = workers_.empty() && (threads_ == 1 || last);
    if (alone) {
        compress(*piece, effort_);
        piece->done = true;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pieces_.push_back(std::move(piece));
    }
    if (!alone) {
        if (workers_.empty()) {
            for (int i = 0; i < threads_; ++i) {
                workers_.emplace_back([this] { work(); });
            }
        }
        changed_.notify_all();
    }
    // Bounds the memory: with 4 threads, a fifth queued piece makes the caller wait for the front
    // one. After the last piece, 0 empties the queue.
    writeDone(last ? 0 : static_cast<std::size_t>(threads_));
}

void ParallelDeflate::compress(Piece& piece, DeflateEffort effort) {
    const auto run = [&piece](int level, int strategy) {
        z_stream stream{};
        // Negative window bits give raw deflate without header or checksum, so that pieces can be
        // joined; writeDone() puts one of each around them all.
        if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
            return false;
        }
        bool fine = piece.dictionary.empty() ||
                    deflateSetDictionary(&stream, piece.dictionary.data(),
                                         static_cast<uInt>(piece.dictionary.size())) == Z_OK;
        // A second run finds the output cut to the first run's result; this gives it the full room
        // back without a new allocation.
        piece.output.resize(piece.output.capacity());
        stream.next_in = piece.input.data();
        stream.avail_in = static_cast<uInt>(piece.input.size());
        stream.next_out = piece.output.data();
        stream.avail_out = static_cast<uInt>(piece.output.size());
        const int result =
            fine ? deflate(&stream, piece.last ? Z_FINISH : Z_SYNC_FLUSH) : Z_DATA_ERROR;
        // Z_OK with no output room left could mean flush bytes still held back inside zlib, so a
        // piece that fills its buffer counts as failed.
        fine = piece.last ? result == Z_STREAM_END
                          : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
        piece.output.resize(piece.output.size() - stream.avail_out);
        deflateEnd(&stream);
        return fine;
    };
    // The quick run-length pass stands unless it gets below half the input, a sign that a slower
    // search may pay: of 100000 bytes, a result of 60000 is kept, while 20000 brings the second
    // run.
    const bool made = effort == DeflateEffort::fastest
                          ? run(Z_BEST_SPEED, Z_DEFAULT_STRATEGY)
                          : run(1, Z_RLE) && (piece.output.size() >= piece.input.size() / 2 ||
                                              run(Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY));
    if (!made) {
        piece.failed = true;
        return;
    }
    // Each piece's checksum starts afresh at 1, so no worker waits for the piece before.
    piece.adler = adler32(1, piece.input.data(), static_cast<uInt>(piece.input.size()));
}

void ParallelDeflate::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Piece* next = nullptr;
        changed_.wait(lock, [&] {
            for (const std::unique_ptr<Piece>& piece : pieces_) {
                if (!piece->started && !piece->done) {
                    next = piece.get();
                    return true;
                }
            }
            return stopping_;
        });
        if (next == nullptr) {
            return;
        }
        // Marked before the lock is let go, so that no other worker takes the same piece. The
        // pointer stays good meanwhile, as writeDone() removes finished pieces alone.
        next->started = true;
        lock.unlock();
        compress(*next, effort_);
        lock.lock();
        next->done = true;
        changed_.notify_all();
    }
}

void ParallelDeflate::writeDone(std::size_t inFlight) {
    for (;;) {
        std::unique_ptr<Piece> front;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (pieces_.empty()) {
                return;
            }
            if (!pieces_.front()->done) {
                if (pieces_.size() <= inFlight) {
                    return;
                }
                changed_.wait(lock, [this] { return pieces_.front()->done; });
            }
            // Moved out under the lock but written after it, so a slow output does not hold up the
            // workers.
            front = std::move(pieces_.front());
            pieces_.pop_front();
        }
        if (failed_ || front->failed) {
            failed_ = true;
            continue;  // the rest is thrown away
        }
        if (!wroteHeader_) {
            // Deflate with a 32 KB window, no dictionary; the check makes the pair a multiple of
            // 31.
            static const std::uint8_t header[2] = {0x78, 0x01};
            out_(header, sizeof header);
            wroteHeader_ = true;
        }
        out_(front->output.data(), front->output.size());
        // Joins the two checksums by the length of the later part, without reading the bytes
        // again; it relies on pieces coming in order.
        adler_ = adler32_combine(adler_, front->adler, static_cast<z_off_t>(front->input.size()));
        if (front->last) {
            // zlib wants the most significant byte first: 0x11E60398 is written as 11 E6 03 98.
            const std::uint8_t check[4] = {
                static_cast<std::uint8_t>(adler_ >> 24), static_cast<std::uint8_t>(adler_ >> 16),
                static_cast<std::uint8_t>(adler_ >> 8), static_cast<std::uint8_t>(adler_)};
            out_(check, sizeof check);
        }
    }
}

}  // namespace kitvu
