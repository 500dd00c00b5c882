/*
 * Builds the path text of a 16-pixel row when its bits are first met: make() turns the runs of
 * ones into subpaths, in a record carved out by room(), and records_ keeps its address.
 */
#include "render/svg_row_fragments.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace kitvu {

SvgRowFragments::SvgRowFragments(int scale)
    : scale_(scale), records_(std::make_unique<const char*[]>(1 << 16)) {}

char* SvgRowFragments::room(std::size_t bytes) {
    // A new block leaves the old ones in place, so the record pointers already kept stay valid.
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
            // The z before took the pen back to the last run's corner, so moves go from start to
            // start: runs at 2 and 9 with scale 3 give "m21 0".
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
    // The record, with blanks after its text up to copyBytes.
    const std::size_t textRoom = std::max(tail.size(), copyBytes);
    char* record = room(headerBytes + textRoom);
    const auto length = static_cast<std::uint16_t>(tail.size());
    // Records are packed without alignment, so the length is copied as bytes.
    std::memcpy(record, &length, 2);
    record[2] = static_cast<char>(first);
    // A row without ink gets a record too, of length 0, so it is not made again.
    record[3] = static_cast<char>(std::max(previous, 0));
    std::memcpy(record + headerBytes, tail.data(), tail.size());
    std::memset(record + headerBytes + tail.size(), 0, textRoom - tail.size());
    records_[bits] = record;
    return record;
}

}  // namespace kitvu
