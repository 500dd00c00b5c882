// The cell writer's fast rows: a chunk of 8 pixels across (one byte of each of the chunk's
// rows) becomes one, two or four table reads, each a copy of a fixed size from a table whose
// entries stand `runStride_` bytes apart, the row going on by the entry's true length. No
// copy of a variable length, no pixel extracted on its own.
#include <algorithm>
#include <cstring>

#include "render/cell_writer.h"
#include "render/packed_rows.h"

namespace kitvu {

namespace {

// The bytes of a row below the glyph: blank, or inked when inverted.
constexpr std::size_t outsideBytes = 4096 / 8;
constexpr std::array<std::uint8_t, outsideBytes> clearRow{};
const std::array<std::uint8_t, outsideBytes>& inkedRow() {
    static const std::array<std::uint8_t, outsideBytes> row = [] {
        std::array<std::uint8_t, outsideBytes> bytes{};
        bytes.fill(0xFF);
        return bytes;
    }();
    return row;
}

// Braille: for each byte of a pixel row, its four pairs of pixels each at the top of a byte of
// their own, the leftmost pair in the lowest byte. The keys of a glyph byte's four cells are
// then the four rows' spreads, each shifted two bits further down, or'ed: the pairs never
// cross into another byte.
constexpr std::array<std::uint32_t, 256> brailleSpread = [] {
    std::array<std::uint32_t, 256> spread{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint32_t value = 0;
        for (unsigned cell = 0; cell < 4; ++cell) {
            value |= ((byte >> (6 - 2 * cell)) & 3u) << (8 * cell + 6);
        }
        spread[byte] = value;
    }
    return spread;
}();

}  // namespace

void CellWriter::makeRunTable() {
    runStride_ = 0;
    if (chunks_.entries.size() != 256 || chunks_.longest > 64) {
        return;
    }
    int stride = 4;
    while (static_cast<std::size_t>(stride) < chunks_.longest) {
        stride *= 2;
    }
    runPool_.assign(static_cast<std::size_t>(stride) * 256, '\0');
    for (std::size_t key = 0; key < 256; ++key) {
        const Entry& entry = chunks_.entries[key];
        std::memcpy(runPool_.data() + key * stride, chunks_.pool.data() + entry.offset,
                    entry.length);
        runLength_[key] = static_cast<std::uint8_t>(entry.length);
    }
    runStride_ = stride;
    // The stride, the rows of a chunk and whether every entry is a whole stride long are the
    // writer's for good: its rows are written by one instance, chosen here.
    const bool fixed = chunks_.fixed == static_cast<std::size_t>(runStride_);
    auto choose = [&]<int Stride, int Rows, bool Fixed>() {
        runRow_ = &CellWriter::writeRunRow<Stride, Rows, Fixed>;
        runRows_ = &CellWriter::writeRunRows<Stride, Rows, Fixed>;
    };
    auto rows = [&]<int Stride>() {
        switch (chunkRows_) {
            case 1:
                if (fixed) {
                    choose.template operator()<Stride, 1, true>();
                } else {
                    choose.template operator()<Stride, 1, false>();
                }
                break;
            case 2:
                choose.template operator()<Stride, 2, false>();
                break;
            default:
                choose.template operator()<Stride, 4, false>();
                break;
        }
    };
    switch (runStride_) {
        case 4:
            rows.template operator()<4>();
            break;
        case 8:
            rows.template operator()<8>();
            break;
        case 16:
            rows.template operator()<16>();
            break;
        case 32:
            rows.template operator()<32>();
            break;
        default:
            rows.template operator()<64>();
            break;
    }
}

template <int Stride, int Rows, bool Fixed>
char* CellWriter::writePackedRow(std::span<const PlacedGlyph> glyphs, int height, int row,
                                 char* end) const {
    const char* pool = runPool_.data();
    const std::uint8_t* length = runLength_.data();
    const unsigned outsideByte = options_.invert ? 0xFFu : 0x00u;
    bool inside[Rows];
    for (int r = 0; r < Rows; ++r) {
        inside[r] = row + r < height;
    }
    PackedRows<Rows> packed;
    auto put = [&](unsigned key) {
        std::memcpy(end, pool + key * Stride, Stride);
        end += Fixed ? Stride : length[key];
    };
    for (const PlacedGlyph& glyph : glyphs) {
        if (glyph.width == 0) {
            continue;  // an invisible character: no pixels, and no rows to read
        }
        const std::uint8_t* rows[Rows];
        for (int r = 0; r < Rows; ++r) {
            rows[r] = inside[r] ? glyph.rows + static_cast<std::ptrdiff_t>(row + r) * glyph.stride
                                : nullptr;
        }
        for (int x = 0; x < glyph.width; x += 16) {
            const int valid = std::min(16, glyph.width - x);
            for (int r = 0; r < Rows; ++r) {
                packed.push(r, PackedRows<Rows>::pixelPair(rows[r], x, valid, outsideByte), valid);
            }
            packed.add(valid, put);
        }
    }
    // The last pixels of the row, fewer than 8: one cell each.
    for (int bit = packed.bits - 1; bit >= 0; --bit) {
        const Entry& entry = cells_.entries[packed.pixelKey(bit)];
        std::memcpy(end, cells_.pool.data() + entry.offset, entry.length);
        end += entry.length;
    }
    return end;
}

CellWriter::RunShape CellWriter::runShapeOf(std::span<const PlacedGlyph> glyphs) {
    RunShape shape;
    for (const PlacedGlyph& glyph : glyphs) {
        const bool odd = glyph.width % 8 != 0;
        shape.oddWidths = shape.oddWidths || odd;
        shape.wholeBytes =
            shape.wholeBytes && !odd && glyph.stride <= static_cast<int>(outsideBytes);
    }
    return shape;
}

template <int Stride, int Rows, bool Fixed>
char* CellWriter::writeRunRow(std::span<const PlacedGlyph> glyphs, int height, int row, char* end,
                              RunShape shape) const {
    if constexpr (Rows <= 2) {
        if (cellPixels_ == 1 && shape.oddWidths) {
            return writePackedRow<Stride, Rows, Fixed>(glyphs, height, row, end);
        }
    }
    const char* pool = runPool_.data();
    const std::uint8_t* length = runLength_.data();
    const std::uint8_t* outside = options_.invert ? inkedRow().data() : clearRow.data();
    auto put = [&](unsigned key) __attribute__((always_inline)) {
        std::memcpy(end, pool + key * Stride, Stride);
        // Every entry a whole stride long (the pixels style's 8 characters): no length to read.
        end += Fixed ? Stride : length[key];
    };
    if constexpr (Rows == 1) {
        if (shape.wholeBytes) {
            // pixels, wide (the common case): each byte of each glyph's row is 8 cells.
            for (const PlacedGlyph& glyph : glyphs) {
                const std::uint8_t* bytes =
                    glyph.rows + static_cast<std::ptrdiff_t>(row) * glyph.stride;
                // The common widths (the 8- and 16-pixel glyphs of kitvu.fnt and Unifont, a
                // 12-pixel strike doubled, Unifont doubled and tripled) take their entries without
                // a loop.
                if (glyph.width == 16) {
                    put(bytes[0]);
                    put(bytes[1]);
                    continue;
                }
                if (glyph.width == 8) {
                    put(bytes[0]);
                    continue;
                }
                switch (glyph.width) {
                    case 24:
                        put(bytes[0]);
                        put(bytes[1]);
                        put(bytes[2]);
                        continue;
                    case 32:
                        put(bytes[0]);
                        put(bytes[1]);
                        put(bytes[2]);
                        put(bytes[3]);
                        continue;
                    case 48:
                        put(bytes[0]);
                        put(bytes[1]);
                        put(bytes[2]);
                        put(bytes[3]);
                        put(bytes[4]);
                        put(bytes[5]);
                        continue;
                    default:
                        break;
                }
                const std::uint8_t* const stop = bytes + glyph.width / 8;
                for (; bytes != stop; ++bytes) {
                    put(*bytes);
                }
            }
            return end;
        }
    }
    if constexpr (Rows == 2) {
        if (shape.wholeBytes && row + 1 < height) {
            // half, quadrant: 4 pixels of the two rows, twice for each byte
            for (const PlacedGlyph& glyph : glyphs) {
                const std::uint8_t* top =
                    glyph.rows + static_cast<std::ptrdiff_t>(row) * glyph.stride;
                if (glyph.width == 16) {
                    // The 16-pixel glyphs of kitvu.fnt and Unifont (nearly every glyph of a
                    // CJK text): their four keys without a loop, both bytes of a row at once
                    // (the left byte low), each key a byte of `left` or `right`.
                    const unsigned upper = top[0] | top[1] << 8;
                    const unsigned lower = top[glyph.stride] | top[glyph.stride + 1] << 8;
                    const unsigned left = (upper & 0xF0F0u) | ((lower >> 4) & 0x0F0Fu);
                    const unsigned right = ((upper << 4) & 0xF0F0u) | (lower & 0x0F0Fu);
                    put(left & 0xFFu);
                    put(right & 0xFFu);
                    put(left >> 8);
                    put(right >> 8);
                    continue;
                }
                const std::uint8_t* const stop = top + glyph.width / 8;
                for (; top != stop; ++top) {
                    const unsigned upper = top[0];
                    const unsigned lower = top[glyph.stride];
                    put((upper & 0xF0) | lower >> 4);
                    put((upper & 0x0F) << 4 | (lower & 0x0F));
                }
            }
            return end;
        }
    }
    if constexpr (Rows == 4) {
        if (shape.wholeBytes && row + 3 < height) {
            // braille: 2 pixels of the four rows, four times for each byte
            auto putByte = [&](const std::uint8_t* bytes, std::ptrdiff_t stride)
                __attribute__((always_inline)) {
                const std::uint32_t keys =
                    brailleSpread[bytes[0]] | brailleSpread[bytes[stride]] >> 2 |
                    brailleSpread[bytes[2 * stride]] >> 4 | brailleSpread[bytes[3 * stride]] >> 6;
                put(keys & 0xFFu);
                put((keys >> 8) & 0xFFu);
                put((keys >> 16) & 0xFFu);
                put(keys >> 24);
            };
            for (const PlacedGlyph& glyph : glyphs) {
                const std::ptrdiff_t stride = glyph.stride;
                const std::uint8_t* top = glyph.rows + static_cast<std::ptrdiff_t>(row) * stride;
                if (glyph.width == 16) {
                    putByte(top, stride);
                    putByte(top + 1, stride);
                    continue;
                }
                const std::uint8_t* const stop = top + glyph.width / 8;
                for (; top != stop; ++top) {
                    putByte(top, stride);
                }
            }
            return end;
        }
    }
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const PlacedGlyph& glyph = glyphs[i];
        if (!shape.wholeBytes &&
            (glyph.width % 8 != 0 || glyph.stride > static_cast<int>(outsideBytes))) {
            end = writeChunkRow(glyphs.subspan(i, 1), height, row, end);
            continue;
        }
        const std::uint8_t* rows[Rows];
        for (int r = 0; r < Rows; ++r) {
            rows[r] = row + r < height
                          ? glyph.rows + static_cast<std::ptrdiff_t>(row + r) * glyph.stride
                          : outside;
        }
        const int bytes = glyph.width / 8;
        for (int k = 0; k < bytes; ++k) {
            if constexpr (Rows == 1) {
                put(rows[0][k]);  // pixels, wide: 8 cells
            } else if constexpr (Rows == 2) {
                // half and quadrant: 4 pixels of the two rows, twice
                const unsigned top = rows[0][k];
                const unsigned bottom = rows[1][k];
                put((top & 0xF0) | bottom >> 4);
                put((top & 0x0F) << 4 | (bottom & 0x0F));
            } else {
                // braille: 2 pixels of the four rows, four times
                const std::uint32_t keys =
                    brailleSpread[rows[0][k]] | brailleSpread[rows[1][k]] >> 2 |
                    brailleSpread[rows[2][k]] >> 4 | brailleSpread[rows[3][k]] >> 6;
                put(keys & 0xFFu);
                put((keys >> 8) & 0xFFu);
                put((keys >> 16) & 0xFFu);
                put(keys >> 24);
            }
        }
    }
    return end;
}

char* CellWriter::writeRunRow(std::span<const PlacedGlyph> glyphs, int height, int row, char* end,
                              RunShape shape) const {
    return (this->*runRow_)(glyphs, height, row, end, shape);
}

template <int Stride, int Rows, bool Fixed>
int CellWriter::writeRunRows(std::span<const PlacedGlyph> glyphs, int height, int row, int bottom,
                             std::size_t lead, RunShape shape, char*& end,
                             const char* limit) const {
    const std::size_t blankSize = blankUnit_.size();
    const std::size_t lineEndSize = lineEnd_.size();
    for (; row < bottom && end <= limit; row += Rows) {
        for (std::size_t i = 0; i < lead; ++i) {
            std::memcpy(end, blankUnit_.data(), blankSize);
            end += blankSize;
        }
        end = writeRunRow<Stride, Rows, Fixed>(glyphs, height, row, end, shape);
        for (std::size_t i = 0; i < lineEndSize; ++i) {
            *end++ = lineEnd_[i];
        }
    }
    return row;
}

}  // namespace kitvu
