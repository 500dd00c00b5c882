#include "render/svg_row_fragments.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <string>

namespace kitvu {

std::shared_ptr<SvgRowFragments> SvgRowFragments::forScale(int scale) {
    // A few: a page that draws at one scale after another keeps no more than these.
    constexpr std::size_t kept = 4;
    static std::mutex mutex;
    static std::deque<std::shared_ptr<SvgRowFragments>> recent;
    const std::lock_guard<std::mutex> lock(mutex);
    for (const std::shared_ptr<SvgRowFragments>& fragments : recent) {
        if (fragments->scale_ == scale) {
            return fragments;
        }
    }
    if (recent.size() == kept) {
        recent.pop_front();  // its writers keep it while they last
    }
    recent.push_back(std::make_shared<SvgRowFragments>(scale));
    return recent.back();
}

SvgRowFragments::SvgRowFragments(int scale)
    : scale_(scale), records_(std::make_unique<std::atomic<const char*>[]>(1 << 16)) {}

char* SvgRowFragments::room(std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(poolMutex_);
    if (freeBytes_ < bytes) {
        const std::size_t size = std::max(blockBytes, bytes);
        blocks_.push_back(std::make_unique<char[]>(size));
        free_ = blocks_.back().get();
        freeBytes_ = size;
    }
    char* at = free_;
    free_ += bytes;
    freeBytes_ -= bytes;
    return at;
}

const char* SvgRowFragments::make(unsigned bits) {
    std::string tail;
    int first = 0;
    int previous = -1;
    char number[24];
    auto add = [&](long long value) {
        tail.append(number, std::to_chars(number, number + sizeof number, value).ptr);
    };
    for (int p = 0; p < 16;) {
        if (((bits >> (15 - p)) & 1) == 0) {
            ++p;
            continue;
        }
        const int start = p;
        while (p < 16 && ((bits >> (15 - p)) & 1) != 0) {
            ++p;
        }
        if (previous < 0) {
            first = start;
        } else {
            tail += 'm';
            add(static_cast<long long>(start - previous) * scale_);
            tail += " 0";
        }
        const long long width = static_cast<long long>(p - start) * scale_;
        tail += 'h';
        add(width);
        tail += 'v';
        add(scale_);
        tail += 'h';
        add(-width);
        tail += 'z';
        previous = start;
    }
    // The record, blanks after its text included, is all written before it is published.
    const std::size_t textRoom = std::max(tail.size(), copyBytes);
    char* record = room(headerBytes + textRoom);
    const auto length = static_cast<std::uint16_t>(tail.size());
    std::memcpy(record, &length, 2);
    record[2] = static_cast<char>(first);
    record[3] = static_cast<char>(std::max(previous, 0));
    std::memcpy(record + headerBytes, tail.data(), tail.size());
    std::memset(record + headerBytes + tail.size(), 0, textRoom - tail.size());
    const char* expected = nullptr;
    // Another writer may have made the same row meanwhile: its record stands (this one's room
    // is lost, a few bytes once).
    if (!records_[bits].compare_exchange_strong(expected, record, std::memory_order_acq_rel,
                                                std::memory_order_acquire)) {
        return expected;
    }
    return record;
}

}  // namespace kitvu
