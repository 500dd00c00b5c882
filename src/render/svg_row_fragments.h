// The path of each 16-pixel glyph row's runs, as an SVG writer writes it at one scale: made
// the first time the writer meets the row and kept from then on, so that reading a row made
// is one load.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace kitvu {

class SvgRowFragments {
  public:
    // Bytes of each fragment's text that may be read as one copy: a shorter text is followed
    // by blanks of its own up to this length.
    static constexpr std::size_t copyBytes = 64;

    // A row's fragment: where its first run starts, where its last starts, and the path from
    // the first run's corner on (length 0: no ink).
    struct Fragment {
        std::uint16_t length = 0;
        std::uint8_t first = 0;
        std::uint8_t lastStart = 0;
        const char* text = nullptr;
    };

    explicit SvgRowFragments(int scale);
    SvgRowFragments(const SvgRowFragments&) = delete;
    SvgRowFragments& operator=(const SvgRowFragments&) = delete;

    // The fragment of a row's 16 bits, the leftmost pixel highest.
    Fragment fragment(unsigned bits) {
        const char* record = records_[bits];
        if (record == nullptr) [[unlikely]] {
            record = make(bits);
        }
        Fragment f;
        std::memcpy(&f.length, record, 2);
        f.first = static_cast<std::uint8_t>(record[2]);
        f.lastStart = static_cast<std::uint8_t>(record[3]);
        f.text = record + headerBytes;
        return f;
    }

  private:
    // A record: the length (2 bytes), first and lastStart, then the text.
    static constexpr std::size_t headerBytes = 4;
    static constexpr std::size_t blockBytes = 256 * 1024;

    const char* make(unsigned bits);
    char* room(std::size_t bytes);

    int scale_;
    std::unique_ptr<const char*[]> records_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t freeBytes_ = 0;
};

}  // namespace kitvu
