// Pixel rows of glyphs of any width, packed end to end: how the cell writers read glyphs that
// are not whole bytes wide (12-pixel strikes, spacing between glyphs) across the glyphs' edges.
// Each glyph's own pixels go in up to 16 at a time; every 8 that come out are one table key.
// At most 7 bits wait and at most 16 come, so 23 bits of a word are enough.
#pragma once

#include <cstdint>

namespace kitvu {

template <int Rows>
struct PackedRows {
    std::uint32_t waiting[Rows] = {};
    int bits = 0;  // how many bits wait in each row

    // The pixels x.. x + valid - 1 of one glyph row (`row`, null where the row lies below the
    // glyph: then every pixel is `outsideByte`'s) as the top bits of two bytes, left first.
    static unsigned pixelPair(const std::uint8_t* row, int x, int valid, unsigned outsideByte) {
        if (row == nullptr) {
            return outsideByte * 0x101u;
        }
        const int k = x / 8;
        return row[k] << 8 | (valid > 8 ? row[k + 1] : 0u);
    }
    // The top `valid` bits of `pair` go in at the end of row r (call for each row, then add).
    void push(int r, unsigned pair, int valid) {
        waiting[r] = waiting[r] << valid | pair >> (16 - valid);
    }
    // Counts the `valid` bits pushed onto every row, and hands `put` the keys of the one or two
    // bytes that are whole now: a byte of the row, or for two rows the two chunks of 4 pixels
    // by 2 rows that their bytes hold, left first.
    template <typename Put>
    void add(int valid, Put&& put) {
        bits += valid;
        if (bits >= 8) {
            takeByte(put);
            if (bits >= 8) {
                takeByte(put);
            }
        }
    }
    template <typename Put>
    void takeByte(Put&& put) {
        bits -= 8;
        const unsigned top = (waiting[0] >> bits) & 0xFFu;
        if constexpr (Rows == 1) {
            put(top);
        } else {
            const unsigned bottom = (waiting[1] >> bits) & 0xFFu;
            put((top & 0xF0u) | bottom >> 4);
            put((top & 0x0Fu) << 4 | (bottom & 0x0Fu));
        }
    }
    // The key of one pixel of the last, fewer than 8, that wait: `bit` places from the end, a
    // bit a row, the top row highest.
    unsigned pixelKey(int bit) const {
        unsigned key = 0;
        for (int r = 0; r < Rows; ++r) {
            key = key << 1 | ((waiting[r] >> bit) & 1u);
        }
        return key;
    }
};

}  // namespace kitvu
