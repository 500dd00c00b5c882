// A PNG file made a row at a time: the signature, the header, the palette, the rows with their
// filter bytes compressed into IDAT chunks (by zlib, on up to `threads` threads, the same
// bytes for any number), and the end, each chunk with its CRC. A row goes unfiltered, or as
// "the row above again" (the Up filter over zeros), which costs the stream next to nothing.
// The bytes go to the caller's sink in order, as they are made; memory stays flat for any
// height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/png/parallel_deflate.h"

namespace kitvu {

struct PngHeader {
    enum class Colour : std::uint8_t { grey = 0, rgb = 2, palette = 3 };
    std::uint32_t width = 1;  // 1 .. 2^31 - 1, as are the heights
    std::uint32_t height = 1;
    std::uint8_t bitDepth = 8;  // 1 or 8
    Colour colour = Colour::grey;
    std::vector<std::uint8_t> palette;  // r, g, b for each entry, for Colour::palette

    // The bytes of one row without its filter byte.
    std::size_t rowBytes() const;
};

class PngEncoder {
  public:
    using Sink = std::function<void(const std::uint8_t*, std::size_t)>;

    // Sends the signature, the header and the palette to `out` at once. An exception that
    // `out` throws leaves through the call that made the bytes.
    PngEncoder(Sink out, const PngHeader& header, int threads = 1,
               DeflateEffort effort = DeflateEffort::smallest);

    // One row of header.rowBytes() bytes, unfiltered. False once zlib cannot be had or fails.
    bool row(const std::uint8_t* pixels);
    // The row before again; the first row may not be a repeat.
    bool repeatRow();
    // The last compressed bytes and the end; after header.height rows.
    bool finish();

    // Compressed bytes in each IDAT chunk but the last.
    static constexpr std::size_t idatBytes = 256 * 1024;

  private:
    void chunk(const char type[4], const std::uint8_t* data, std::size_t length);
    void take(const std::uint8_t* bytes, std::size_t length);

    Sink out_;
    std::size_t rowBytes_;
    std::vector<std::uint8_t> pending_;  // compressed, not yet in a chunk
    ParallelDeflate deflate_;
};

// A whole PNG in memory, of `rows` (header.height rows of header.rowBytes() bytes): each row
// the same as the one above goes as a repeat. Empty when zlib cannot be had or fails.
std::vector<std::uint8_t> encodePng(const PngHeader& header, const std::uint8_t* rows);

}  // namespace kitvu
