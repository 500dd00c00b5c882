/*
 * Turns rows into a PNG by framing everything as chunks around one deflate stream. Each row enters
 * the compressor as a filter byte and its pixels; the compressed bytes come back through take(),
 * which gathers them and cuts full IDAT chunks. The constructor sends what precedes the rows, and
 * finish() has to come last, since it drains the compressor before closing the file.
 */
#include "platform/png/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace kitvu {

namespace {

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

constexpr std::uint8_t noFilter = 0;
constexpr std::uint8_t upFilter = 2;

}  // namespace

// Rounds up to whole bytes: 10 grey pixels at 1 bit give (10 + 7) / 8 = 2 bytes, the last one
// partly used.
std::size_t PngHeader::rowBytes() const {
    const std::size_t channels = colour == Colour::rgb ? 3 : 1;
    return (static_cast<std::size_t>(width) * channels * bitDepth + 7) / 8;
}

// The callback holds `this`, so the encoder has to stay where it was built; the uncopyable
// deflate_ sees to that. deflate_ is also declared last, so out_ and pending_ exist before it and
// outlive it.
PngEncoder::PngEncoder(Sink out, const PngHeader& header, int threads, DeflateEffort effort)
    : out_(std::move(out)),
      rowBytes_(header.rowBytes()),
      deflate_([this](const std::uint8_t* bytes, std::size_t length) { take(bytes, length); },
               threads, effort) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out_(signature, sizeof signature);
    std::uint8_t ihdr[13];
    putBigEndian(ihdr, header.width);
    putBigEndian(ihdr + 4, header.height);
    ihdr[8] = header.bitDepth;
    ihdr[9] = static_cast<std::uint8_t>(header.colour);
    ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filters, no interlace
    chunk("IHDR", ihdr, sizeof ihdr);
    if (header.colour == PngHeader::Colour::palette) {
        chunk("PLTE", header.palette.data(), header.palette.size());
    }
}

bool PngEncoder::row(const std::uint8_t* pixels) {
    return deflate_.add(&noFilter, 1) && deflate_.add(pixels, rowBytes_);
}

// The Up filter adds the byte above to each byte, so zeros reproduce that row. PNG takes the row
// above the first as zeros.
bool PngEncoder::repeatRow() {
    return deflate_.add(&upFilter, 1) && deflate_.addZeros(rowBytes_);
}

bool PngEncoder::finish() {
    if (!deflate_.finish()) {
        return false;
    }
    if (!pending_.empty()) {
        chunk("IDAT", pending_.data(), pending_.size());
        pending_.clear();
    }
    chunk("IEND", nullptr, 0);
    return true;
}

void PngEncoder::chunk(const char type[4], const std::uint8_t* data, std::size_t length) {
    std::uint8_t head[8];
    putBigEndian(head, static_cast<std::uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    // zlib's crc32 returns its start value for a null pointer, which would lose the type from
    // IEND's sum.
    if (length > 0) {
        crc = crc32(crc, data, static_cast<uInt>(length));
    }
    std::uint8_t tail[4];
    putBigEndian(tail, static_cast<std::uint32_t>(crc));
    out_(head, sizeof head);
    if (length > 0) {
        out_(data, length);
    }
    out_(tail, sizeof tail);
}

void PngEncoder::take(const std::uint8_t* bytes, std::size_t length) {
    pending_.insert(pending_.end(), bytes, bytes + length);
    std::size_t at = 0;
    // With 200 KB pending and 400 KB arriving, two chunks of 256 KB go out and 88 KB stays for
    // later.
    for (; pending_.size() - at >= idatBytes; at += idatBytes) {
        chunk("IDAT", pending_.data() + at, idatBytes);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::vector<std::uint8_t> encodePng(const PngHeader& header, const std::uint8_t* rows) {
    std::vector<std::uint8_t> png;
    PngEncoder encoder([&png](const std::uint8_t* bytes,
                              std::size_t length) { png.insert(png.end(), bytes, bytes + length); },
                       header);
    const std::size_t rowBytes = header.rowBytes();
    for (std::uint32_t y = 0; y < header.height; ++y) {
        const std::uint8_t* line = rows + y * rowBytes;
        // The test of y comes first, as row 0 has nothing before it to compare with.
        const bool again = y > 0 && std::equal(line, line + rowBytes, line - rowBytes);
        if (!(again ? encoder.repeatRow() : encoder.row(line))) {
            return {};
        }
    }
    return encoder.finish() ? png : std::vector<std::uint8_t>{};
}

}  // namespace kitvu
