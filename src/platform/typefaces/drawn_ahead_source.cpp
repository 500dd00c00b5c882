#include "platform/typefaces/drawn_ahead_source.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace kitvu {

namespace {

// Below this many new characters the threads cost more than they save.
constexpr std::size_t fewestForThreads = 64;
constexpr unsigned mostThreads = 4;

}  // namespace

DrawnAheadSource::DrawnAheadSource(std::shared_ptr<const GlyphSource> source,
                                   std::function<std::shared_ptr<const GlyphSource>()> copy)
    : source_(std::move(source)), copy_(std::move(copy)) {}

bool DrawnAheadSource::glyph(char32_t c, GlyphBitmap& out) const {
    const auto found = ahead_.find(c);
    if (found != ahead_.end()) {
        out = std::move(found->second);
        ahead_.erase(found);
        return true;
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
    const unsigned threads =
        std::min(mostThreads, std::max(1u, std::thread::hardware_concurrency()));
    if (fresh.size() < fewestForThreads || threads < 2 || !copy_) {
        return;  // drawn when asked
    }
    while (copies_.size() + 1 < threads) {
        std::shared_ptr<const GlyphSource> copy = copy_();
        if (copy == nullptr) {
            break;
        }
        copies_.push_back(std::move(copy));
    }
    // Slice i of the characters goes to source i: the source itself on this thread, each copy
    // on a thread of its own.
    const std::size_t slices = copies_.size() + 1;
    struct Slice {
        std::vector<std::pair<char32_t, GlyphBitmap>> drawn;
    };
    std::vector<Slice> results(slices);
    auto draw = [&](std::size_t slice, const GlyphSource& source) {
        for (std::size_t i = slice; i < fresh.size(); i += slices) {
            GlyphBitmap cell;
            if (source.glyph(fresh[i], cell)) {
                results[slice].drawn.emplace_back(fresh[i], std::move(cell));
            }
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        try {
            workers.emplace_back(draw, i + 1, std::cref(*copies_[i]));
        } catch (const std::system_error&) {
            break;  // no more threads to be had: this thread draws the slices left
        }
    }
    draw(0, *source_);
    for (std::size_t i = workers.size(); i < copies_.size(); ++i) {
        draw(i + 1, *copies_[i]);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (Slice& slice : results) {
        for (auto& [c, cell] : slice.drawn) {
            ahead_.emplace(c, std::move(cell));
        }
    }
}

}  // namespace kitvu
