// The cell writer's rows when they carry colours or frames: each cell is looked up on its own
// and its ink coloured where the plan says, inside the rings of padding and border lines.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "render/block_frame.h"
#include "render/cell_writer.h"
#include "render/packed_rows.h"

namespace kitvu {

namespace {

struct BorderLines {
    std::string_view topLeft, topRight, bottomLeft, bottomRight, across, down;
};

const BorderLines& borderLines(BorderStyle style) {
    static const std::array<BorderLines, 5> lines = {{
        {"\u250C", "\u2510", "\u2514", "\u2518", "\u2500", "\u2502"},  // single
        {"\u2554", "\u2557", "\u255A", "\u255D", "\u2550", "\u2551"},  // double
        {"\u256D", "\u256E", "\u2570", "\u256F", "\u2500", "\u2502"},  // rounded
        {"\u250F", "\u2513", "\u2517", "\u251B", "\u2501", "\u2503"},  // heavy
        {"+", "+", "+", "+", "-", "|"},                                // ascii
    }};
    return lines[static_cast<std::size_t>(style)];
}

constexpr int outsideBytes = 4096 / 8;

// Glyphs of a row written before what is made so far is handed on.
constexpr std::size_t piecesGlyphs = 1024;

// Bytes of rows made before they are handed on.
constexpr std::size_t handOnBytes = 64 * 1024;

// The bytes of a row below the glyph: blank, or inked when inverted.
const std::uint8_t* clearBytes() {
    static const std::array<std::uint8_t, outsideBytes> bytes{};
    return bytes.data();
}
const std::uint8_t* inkedBytes() {
    static const std::array<std::uint8_t, outsideBytes> bytes = [] {
        std::array<std::uint8_t, outsideBytes> all{};
        all.fill(0xFF);
        return all;
    }();
    return bytes.data();
}

}  // namespace

int CellWriter::colorId(int x, int y, int width, int height) {
    int place = 0;
    switch (plan_.direction()) {
        case GradientDirection::horizontal:
            place = x;
            break;
        case GradientDirection::vertical:
            place = y;
            break;
        case GradientDirection::diagonal:
            place = x + y;
            break;
    }
    if (!plan_.varies()) {
        place = 0;
    } else if (plan_.period() > 0) {
        place %= plan_.period();
    }
    if (static_cast<std::size_t>(place) >= colorAt_.size()) {
        colorAt_.resize(static_cast<std::size_t>(place) + 1, -1);
    }
    int& id = colorAt_[static_cast<std::size_t>(place)];
    if (id < 0) {
        // A colour met before has its code's number; a new one is written and looked for
        // among the codes, as colours that the format writes alike (the 16 colours of a
        // terminal) are one.
        const Color color = plan_.inkAt(x, y, width, height);
        const std::uint64_t colorKey = static_cast<std::uint64_t>(color.index + 1) << 24 |
                                       static_cast<std::uint64_t>(color.rgb.r) << 16 |
                                       static_cast<std::uint64_t>(color.rgb.g) << 8 | color.rgb.b;
        if (const auto met = colorIds_.find(colorKey); met != colorIds_.end()) {
            id = met->second;
            return id;
        }
        std::string code = codes_.inkStart(color);
        const auto known = std::find(colorCodes_.begin(), colorCodes_.end(), code);
        id = static_cast<int>(known - colorCodes_.begin());
        colorIds_.emplace(colorKey, id);
        if (known == colorCodes_.end()) {
            // Each code also at a fixed stride, after the end of the ink before it and alone,
            // for the cells' copies of one size.
            const std::string switched = codes_.inkEnd() + code;
            if (switched.size() <= codeStride) {
                codePool_.resize(codePool_.size() + 2 * codeStride, '\0');
                char* at = codePool_.data() + codePool_.size() - 2 * codeStride;
                std::memcpy(at, code.data(), code.size());
                std::memcpy(at + codeStride, switched.data(), switched.size());
            } else {
                fixedCodes_ = false;
            }
            codeLength_.push_back(
                {static_cast<std::uint8_t>(std::min<std::size_t>(code.size(), 255)),
                 static_cast<std::uint8_t>(std::min<std::size_t>(switched.size(), 255))});
            longestCode_ = std::max(longestCode_, switched.size());
            colorCodes_.push_back(std::move(code));
        }
    }
    return id;
}

int CellWriter::placeId(int pixelX, int pixelY, int pixelWidth, int pixelHeight) {
    const auto place = static_cast<std::size_t>(alongX_ * pixelX + alongY_ * pixelY);
    int& id = placeIds_[place];
    if (id < 0) {
        id = colorId(pixelX, pixelY, pixelWidth, pixelHeight);
    }
    return id;
}

const CellWriter::ColoredChunk& CellWriter::coloredChunk(std::size_t phase, unsigned key,
                                                         int pixelX, int pixelY, int pixelWidth,
                                                         int pixelHeight) {
    const std::size_t index = phase * 256 + key;
    if (index >= coloredChunks_.size()) {
        coloredChunks_.resize((phase + 1) * 256);
    }
    if (coloredChunks_[index].generation == chunkGeneration_) {
        return coloredChunks_[index];
    }
    // The cells one by one, as the cell-by-cell rows write them, from a colour of another
    // than the first ink's on.
    const int chunkCells = chunkPixels_ / cellPixels_;
    const unsigned cellMask = (1u << cellPixels_) - 1;
    // Made once per chunk, but for a gradient spanning blocks of changing sizes that is every
    // chunk: the body is put together in room kept from chunk to chunk.
    std::string& body = chunkBody_;
    body.clear();
    int first = -1;
    int current = -1;
    std::uint32_t lead = 0;
    for (int c = 0; c < chunkCells; ++c) {
        unsigned cellKey = 0;
        for (int r = 0; r < chunkRows_; ++r) {
            const int shift =
                (chunkRows_ - 1 - r) * chunkPixels_ + chunkPixels_ - cellPixels_ - c * cellPixels_;
            cellKey = cellKey << cellPixels_ | ((key >> shift) & cellMask);
        }
        const int id = placeId(pixelX + c * cellPixels_, pixelY, pixelWidth, pixelHeight);
        const Entry& entry = cells_.entries[cellKey];
        const std::string_view shown(cells_.pool.data() + entry.offset, entry.length);
        if (cells_.ink[cellKey] != 0) {
            if (first < 0) {
                first = id;
                current = id;
            } else if (id != current) {
                body += codes_.inkEnd();
                body += colorCodes_[static_cast<std::size_t>(id)];
                current = id;
            }
            body += shown;
        } else if (first < 0) {
            lead += entry.length;
        } else {
            body += shown;
        }
    }
    ColoredChunk& chunk = coloredChunks_[index];
    chunk.generation = chunkGeneration_;
    chunk.firstId = first;
    chunk.lastId = current;
    chunk.lead = static_cast<std::uint16_t>(lead);
    // The body starts with the code of the first ink, skipped when that colour is set already:
    // one copy either way.
    const std::string& code = first >= 0 ? colorCodes_[static_cast<std::size_t>(first)] : "";
    chunk.code = static_cast<std::uint16_t>(code.size());
    // The pool always ends in bodyCopy blank bytes, so that a body is copied at that fixed size.
    if (coloredPool_.empty()) {
        coloredPool_.assign(bodyCopy, '\0');
    }
    chunk.body = static_cast<std::uint32_t>(coloredPool_.size() - bodyCopy);
    chunk.bodyLength = static_cast<std::uint32_t>(code.size() + body.size());
    coloredPool_.resize(chunk.body);
    coloredPool_ += code;
    coloredPool_ += body;
    coloredPool_.append(bodyCopy, '\0');
    longestBody_ = std::max<std::size_t>(longestBody_, chunk.bodyLength);
    return chunk;
}

std::size_t CellWriter::writeColoredRow(std::span<const PlacedGlyph> glyphs, std::size_t first,
                                        int pixelRow, int height, ChunkCursor& cursor) {
    // The blank lead of a chunk is copied at the size that holds the longest.
    auto byLead = [&]<int Rows, bool Packed>() {
        return runStride_ <= 16
                   ? writeColoredChunks<Rows, 16, Packed>(glyphs, first, pixelRow, height, cursor)
               : runStride_ <= 32
                   ? writeColoredChunks<Rows, 32, Packed>(glyphs, first, pixelRow, height, cursor)
                   : writeColoredChunks<Rows, 64, Packed>(glyphs, first, pixelRow, height, cursor);
    };
    switch (chunkRows_) {
        case 1:
            return cursor.packed ? byLead.template operator()<1, true>()
                                 : byLead.template operator()<1, false>();
        case 2:
            return cursor.packed ? byLead.template operator()<2, true>()
                                 : byLead.template operator()<2, false>();
        default:
            return byLead.template operator()<4, false>();  // braille: one cell a chunk
    }
}

template <int Rows, std::size_t Lead, bool Packed>
std::size_t CellWriter::writeColoredChunks(std::span<const PlacedGlyph> glyphs, std::size_t first,
                                           int pixelRow, int height, ChunkCursor& cursor) {
    // Eight pixels of one row (pixels, wide), four of two (half, quadrant) or two of four
    // (braille) make a key.
    constexpr int pixels = 8 / Rows;
    // Chunks of one or two cells (quadrant, braille) are short: most take half the copy.
    const bool shortBodies = pixels / cellPixels_ <= 2;
    const std::uint8_t* outsideRow = options_.invert ? inkedBytes() : clearBytes();
    const GradientDirection direction = plan_.direction();
    const bool along = plan_.varies() && direction != GradientDirection::vertical;
    const int alongY = plan_.varies() && direction != GradientDirection::horizontal ? 1 : 0;
    const auto period = static_cast<std::size_t>(plan_.period());
    // Where the plan stands at the next chunk: the row's colour, or the place along the plan
    // (round the period of a repeating one), a chunk further each time.
    const std::size_t step = along ? pixels : 0;
    const std::size_t wrap = period > 0 ? period : SIZE_MAX;
    std::size_t phase = cursor.rowPhase;
    if (along) {
        phase = static_cast<std::size_t>(cursor.pixelX + alongY * cursor.pixelY);
        phase = period > 0 ? phase % period : phase;
    }
    // The blank cells before a chunk's first ink are a prefix of the all-blank chunk: copied
    // at one size from here.
    char blankLead[64] = {};
    const std::size_t blankKey = options_.invert ? 255 : 0;
    std::memcpy(blankLead, runPool_.data() + blankKey * static_cast<std::size_t>(runStride_),
                static_cast<std::size_t>(runStride_));
    // The most a chunk writes, with the fixed copies past its end.
    auto chunkRoom = [&] { return Lead + 2 * codeStride + std::max(bodyCopy, longestBody_); };
    std::size_t room = chunkRoom();
    const ColoredChunk* chunks = coloredChunks_.data();
    const std::uint32_t generation = chunkGeneration_;
    // What ends one colour's ink before another's (HTML's </span>), at one size.
    char inkEnd[16] = {};
    const std::size_t inkEndLength = std::min(codes_.inkEnd().size(), sizeof inkEnd);
    std::memcpy(inkEnd, codes_.inkEnd().data(), inkEndLength);
    const char* bodies = coloredPool_.data();
    int current = cursor.current;
    int pixelX = cursor.pixelX;

    char* at = cellBuffer_.data();
    // Room for `chunks` more chunks from `at` on.
    auto makeRoom = [&](std::size_t count) {
        const auto used = static_cast<std::size_t>(at - cellBuffer_.data());
        if (cellBuffer_.size() < used + count * room) {
            cellBuffer_.resize(2 * (used + count * room));
        }
        at = cellBuffer_.data() + used;
    };
    auto put = [&](unsigned key, std::size_t left) __attribute__((always_inline)) {
        const ColoredChunk* chunk = chunks + phase * 256 + key;
        if (chunk->generation != generation) [[unlikely]] {
            // Made once; making it may meet new colours and longer bodies.
            chunk = &coloredChunk(phase, key, pixelX, cursor.pixelY, cursor.pixelWidth,
                                  cursor.pixelHeight);
            bodies = coloredPool_.data();
            chunks = coloredChunks_.data();
            room = chunkRoom();
            makeRoom(left);
        }
        std::memcpy(at, blankLead, Lead);
        at += chunk->lead;
        if (chunk->firstId >= 0) {
            const char* body = bodies + chunk->body;
            std::size_t length = chunk->bodyLength;
            if (chunk->firstId == current) {
                body += chunk->code;
                length -= chunk->code;
            } else if (current >= 0 && inkEndLength != 0) {
                std::memcpy(at, inkEnd, sizeof inkEnd);
                at += inkEndLength;
            }
            if (shortBodies && length <= bodyCopy / 2) {
                std::memcpy(at, body, bodyCopy / 2);
            } else if (length <= bodyCopy) {
                std::memcpy(at, body, bodyCopy);
            } else {
                std::memcpy(at, body, length);
            }
            at += length;
            current = chunk->lastId;
        }
        pixelX += pixels;
        phase += step;
        phase -= phase >= wrap ? wrap : 0;
    };
    auto appendPiece = [&] {
        out().append(cellBuffer_.data(), static_cast<std::size_t>(at - cellBuffer_.data()));
        at = cellBuffer_.data();
    };
    std::size_t i = first;
    if constexpr (Packed) {
        // Glyphs of any width, in styles of a pixel a cell: the row's bits run end to end
        // through an accumulator, each glyph's own pixels only, and every chunk's worth that
        // comes out is one chunk, across the glyphs' edges. At most 7 bits wait and 16 come.
        const unsigned outsideByte = options_.invert ? 0xFFu : 0x00u;
        PackedRows<Rows> packed;
        for (; i < glyphs.size(); ++i) {
            const PlacedGlyph& glyph = glyphs[i];
            if (glyph.stride > outsideBytes) {
                break;
            }
            makeRoom(static_cast<std::size_t>(glyph.width / 8 + 1) * 2);
            const std::uint8_t* rows[Rows];
            for (int r = 0; r < Rows; ++r) {
                rows[r] =
                    pixelRow + r < height && glyph.width > 0
                        ? glyph.rows + static_cast<std::ptrdiff_t>(pixelRow + r) * glyph.stride
                        : nullptr;
            }
            for (int x = 0; x < glyph.width; x += 16) {
                const int valid = std::min(16, glyph.width - x);
                for (int r = 0; r < Rows; ++r) {
                    packed.push(r, PackedRows<Rows>::pixelPair(rows[r], x, valid, outsideByte),
                                valid);
                }
                // Room for the chunks left in the glyph, should making one need more.
                const std::size_t left = (static_cast<std::size_t>(glyph.width - x) / 8 + 2) * Rows;
                packed.add(valid, [&](unsigned key) { put(key, left); });
            }
            if ((i - first) % piecesGlyphs == piecesGlyphs - 1) {
                // A line of any length goes out in pieces, never held whole.
                appendPiece();
                handOn();
            }
        }
        // The last pixels, fewer than a byte: a cell each, as the cells one by one go.
        for (int bit = packed.bits - 1; bit >= 0; --bit) {
            const unsigned key = packed.pixelKey(bit);
            const Entry& entry = cells_.entries[key];
            std::size_t need = entry.length;
            int id = current;
            if (cells_.ink[key] != 0) {
                id = placeId(pixelX, cursor.pixelY, cursor.pixelWidth, cursor.pixelHeight);
                need += id != current
                            ? inkEndLength + colorCodes_[static_cast<std::size_t>(id)].size()
                            : 0;
            }
            const auto used = static_cast<std::size_t>(at - cellBuffer_.data());
            if (cellBuffer_.size() < used + need) {
                cellBuffer_.resize(2 * (used + need));
            }
            at = cellBuffer_.data() + used;
            if (id != current) {
                if (current >= 0) {
                    std::memcpy(at, inkEnd, inkEndLength);
                    at += inkEndLength;
                }
                const std::string& code = colorCodes_[static_cast<std::size_t>(id)];
                std::memcpy(at, code.data(), code.size());
                at += code.size();
                current = id;
            }
            std::memcpy(at, cells_.pool.data() + entry.offset, entry.length);
            at += entry.length;
            ++pixelX;
        }
    } else {
        for (; i < glyphs.size(); ++i) {
            const PlacedGlyph& glyph = glyphs[i];
            if (glyph.width % 8 != 0 || glyph.stride > outsideBytes) {
                break;
            }
            const auto bytes = static_cast<std::size_t>(glyph.width / 8);
            makeRoom(bytes * Rows);
            const std::uint8_t* rows[Rows];
            for (int r = 0; r < Rows; ++r) {
                rows[r] =
                    pixelRow + r < height
                        ? glyph.rows + static_cast<std::ptrdiff_t>(pixelRow + r) * glyph.stride
                        : outsideRow;
            }
            for (std::size_t k = 0; k < bytes; ++k) {
                const std::size_t left = (bytes - k) * Rows;
                if constexpr (Rows == 1) {
                    put(rows[0][k], left);
                } else if constexpr (Rows == 2) {
                    const unsigned top = rows[0][k];
                    const unsigned bottom = rows[1][k];
                    put((top & 0xF0u) | bottom >> 4, left);
                    put((top & 0x0Fu) << 4 | (bottom & 0x0Fu), left - 1);
                } else {
                    const unsigned a = rows[0][k];
                    const unsigned b = rows[1][k];
                    const unsigned c = rows[2][k];
                    const unsigned d = rows[3][k];
                    for (int shift = 6; shift >= 0; shift -= 2) {
                        put(((a >> shift) & 3) << 6 | ((b >> shift) & 3) << 4 |
                                ((c >> shift) & 3) << 2 | ((d >> shift) & 3),
                            left - static_cast<std::size_t>(3 - shift / 2));
                    }
                }
            }
            if ((i - first) % piecesGlyphs == piecesGlyphs - 1) {
                // A line of any length goes out in pieces, never held whole.
                appendPiece();
                handOn();
            }
        }
    }
    appendPiece();
    cursor.current = current;
    cursor.pixelX = pixelX;
    return i;
}

void CellWriter::writeDecorated(const ArtBlock& block, int top, int bottom) {
    std::string& o = out();
    const int contentRows = (bottom - top + chunkRows_ - 1) / chunkRows_;
    int contentCells = 0;
    for (const PlacedGlyph& glyph : block.glyphs) {
        contentCells += (glyph.width + cellPixels_ - 1) / cellPixels_;
    }
    // The rings, outermost first, and the rows and terminal columns they take on each side.
    const std::span<const FrameLayer> rings =
        block.frame != nullptr ? block.frame->outermostFirst() : std::span<const FrameLayer>();
    const int ringRows = block.frame != nullptr ? block.frame->rows() : 0;
    const int ringColumns = block.frame != nullptr ? block.frame->columns(cellColumns_) : 0;
    // The frame hugs the art; the alignment's blanks go before the whole framed block, less
    // what the frame itself takes of the width.
    const int ringCells = (ringColumns + cellColumns_ - 1) / cellColumns_;
    int alignCells = block.leftPadding / cellPixels_;
    if (options_.align == RenderAlign::right) {
        alignCells -= 2 * ringCells;
    } else if (options_.align == RenderAlign::center) {
        alignCells -= ringCells;
    }
    alignCells = std::max(alignCells, 0);
    const int totalRows = contentRows + 2 * ringRows;
    const int totalColumns = contentCells * cellColumns_ + 2 * ringColumns;
    // Colours are laid over the whole framed block, in pixels.
    const int pixelWidth = std::max(1, totalColumns * cellPixels_ / cellColumns_);
    const int pixelHeight = std::max(1, totalRows * chunkRows_);
    const bool colorsInk = codes_.writes() && plan_.colorsInk();
    // A plan that spans the block colours each place by the block's size; a repeating or
    // solid one does not, and its colours stay known from block to block.
    const bool anew = plan_.varies() && plan_.period() == 0 &&
                      (pixelWidth != colorWidth_ || pixelHeight != colorHeight_);
    if (anew) {
        std::fill(colorAt_.begin(), colorAt_.end(), -1);
        colorWidth_ = pixelWidth;
        colorHeight_ = pixelHeight;
    }
    // The colour of each place along the plan's direction (x, y or x + y, in pixels of this
    // block), looked up by the cells without arithmetic of the plan's.
    const GradientDirection direction = plan_.direction();
    const int alongX = plan_.varies() && direction != GradientDirection::vertical ? 1 : 0;
    const int alongY = plan_.varies() && direction != GradientDirection::horizontal ? 1 : 0;
    alongX_ = alongX;
    alongY_ = alongY;
    // Chunks of coloured cells made once, keyed by the row's one colour (alongX == 0), by where
    // a repeating plan stands at the chunk's first pixel, or, for a plan spanning the block
    // across, by that pixel's place itself while the block is not too wide for a table.
    constexpr std::size_t mostPhases = 1024;
    const auto reach = static_cast<std::size_t>(pixelWidth + alongY * pixelHeight + chunkPixels_);
    const bool chunked = colorsInk && codes_.inkEnd().size() <= 16 && runStride_ > 0 &&
                         (alongX == 0 || plan_.period() > 0 || reach <= mostPhases);
    if (chunked && alongX != 0) {
        if (plan_.period() == 0 && anew) {
            // The places of a spanning plan take other colours in a block of another size.
            ++chunkGeneration_;
            coloredPool_.clear();
        }
        const std::size_t phases =
            plan_.period() > 0 ? static_cast<std::size_t>(plan_.period()) : reach;
        if (coloredChunks_.size() < phases * 256) {
            coloredChunks_.resize(phases * 256);
        }
    }
    const auto places = static_cast<std::size_t>(pixelWidth + pixelHeight + 8);
    if (anew || placeIds_.size() < places) {
        if (anew) {
            placeIds_.assign(places, -1);
        } else {
            placeIds_.resize(places, -1);
        }
    }

    // Glyphs not whole bytes wide in a style of a pixel a cell: chunks across their edges.
    const bool packedBlock =
        cellPixels_ == 1 && chunkRows_ <= 2 &&
        std::any_of(block.glyphs.begin(), block.glyphs.end(),
                    [](const PlacedGlyph& glyph) { return glyph.width % 8 != 0; });
    const std::string resetRowEnd = codes_.lineEnd() + lineEnd_;
    int current = -1;  // the colour set now, -1: the default
    auto ink = [&](int column, int row, std::string_view text) {
        if (colorsInk) {
            const int id = placeId(column * cellPixels_ / cellColumns_, row * chunkRows_,
                                   pixelWidth, pixelHeight);
            if (id != current) {
                if (current >= 0) {
                    o += codes_.inkEnd();
                }
                o += colorCodes_[static_cast<std::size_t>(id)];
                current = id;
            }
        }
        o += text;
    };
    auto blanks = [&](int columns) {
        for (int i = 0; i < columns; ++i) {
            o += ' ';
        }
    };
    const unsigned outside = options_.invert ? 1 : 0;

    for (int row = 0; row < totalRows; ++row) {
        for (int i = 0; i < alignCells; ++i) {
            o += blankUnit_;
        }
        if (!codes_.lineStart().empty()) {
            o += codes_.lineStart();
        }
        current = -1;
        // Down through the rings from the outermost: their left sides, until the row falls in a
        // ring's top or bottom band or in the art.
        int column = 0;
        int ringTop = 0;
        int ringBottom = totalRows;
        int innerColumns = totalColumns;
        std::size_t depth = 0;
        for (; depth < rings.size(); ++depth) {
            const FrameLayer& ring = rings[depth];
            const int rows = ring.border ? 1 : ring.padding;
            const int columns = ring.border ? 1 : ring.padding * cellColumns_;
            if (row < ringTop + rows || row >= ringBottom - rows) {
                break;
            }
            if (ring.border) {
                ink(column, row, borderLines(ring.style).down);
            } else {
                blanks(columns);
            }
            column += columns;
            ringTop += rows;
            ringBottom -= rows;
            innerColumns -= 2 * columns;
        }
        if (depth < rings.size()) {
            const FrameLayer& ring = rings[depth];
            if (ring.border) {
                const BorderLines& lines = borderLines(ring.style);
                const bool topEdge = row == ringTop;
                ink(column, row, topEdge ? lines.topLeft : lines.bottomLeft);
                for (int c = 1; c + 1 < innerColumns; ++c) {
                    ink(column + c, row, lines.across);
                }
                ink(column + innerColumns - 1, row, topEdge ? lines.topRight : lines.bottomRight);
            } else {
                blanks(innerColumns);
            }
            column += innerColumns;
        } else {
            const int pixelRow = top + (row - ringRows) * chunkRows_;
            // The art's cells go through a buffer of their own, written through a pointer: a
            // cell is a table read, its colour a look-up by place, and a copy of each.
            // Codes not yet made are made within the row: leave room for any, and for the
            // fixed copies.
            const std::size_t cellRoom = std::max<std::size_t>(cells_.longest, cellStride) +
                                         std::max<std::size_t>(longestCode_, codeStride) + 64;
            const bool fixed = fixedCodes_ && cells_.longest <= cellStride;
            const std::uint8_t* outsideRow = options_.invert ? inkedBytes() : clearBytes();
            // Where the art's first cell of this row stands in the plan, in pixels.
            int pixelX = column * cellPixels_ / cellColumns_;
            const int pixelY = row * chunkRows_;
            if (!colorsInk && runStride_ > 0) {
                // Framed but not coloured: the art's row as the plain rows are made.
                std::size_t bound = static_cast<std::size_t>(runStride_);
                for (const PlacedGlyph& glyph : block.glyphs) {
                    bound += (static_cast<std::size_t>(glyph.width) / chunkPixels_ + 1) *
                             std::max(chunks_.longest, cells_.longest * chunkPixels_);
                }
                cellBuffer_.resize(bound);
                char* end = writeRunRow(block.glyphs, block.height, pixelRow, cellBuffer_.data());
                o.append(cellBuffer_.data(), static_cast<std::size_t>(end - cellBuffer_.data()));
            }
            const std::span<const PlacedGlyph> glyphs =
                colorsInk || runStride_ == 0 ? block.glyphs : std::span<const PlacedGlyph>();
            const std::size_t rowPhase =
                chunked && alongX == 0
                    ? static_cast<std::size_t>(placeId(pixelX, pixelY, pixelWidth, pixelHeight))
                    : 0;
            const bool chunkRow = chunked && rowPhase < mostPhases;
            const bool packedRow = chunkRow && packedBlock;
            if (chunkRow && alongX == 0 && coloredChunks_.size() < (rowPhase + 1) * 256) {
                coloredChunks_.resize((rowPhase + 1) * 256);
            }
            for (std::size_t i = 0; i < glyphs.size(); ++i) {
                if (chunkRow && (packedRow || glyphs[i].width % 8 == 0)) {
                    // As many glyphs as are whole bytes wide, as chunks; then one cell by cell.
                    ChunkCursor cursor{pixelX,  pixelY,   pixelWidth, pixelHeight,
                                       current, rowPhase, packedRow};
                    const std::size_t next =
                        writeColoredRow(glyphs, i, pixelRow, block.height, cursor);
                    for (; i < next; ++i) {
                        column += glyphs[i].width / cellPixels_ * cellColumns_;
                    }
                    pixelX = cursor.pixelX;
                    current = cursor.current;
                    if (i == glyphs.size()) {
                        break;
                    }
                }
                const PlacedGlyph& glyph = glyphs[i];
                const auto cells =
                    static_cast<std::size_t>((glyph.width + cellPixels_ - 1) / cellPixels_);
                cellBuffer_.resize(cells * cellRoom);
                char* at = cellBuffer_.data();
                const bool whole = glyph.width % 8 == 0 && glyph.stride <= outsideBytes;
                const std::uint8_t* rows[4] = {};
                for (int r = 0; r < chunkRows_; ++r) {
                    rows[r] =
                        pixelRow + r < block.height
                            ? glyph.rows + static_cast<std::ptrdiff_t>(pixelRow + r) * glyph.stride
                            : outsideRow;
                }
                const unsigned cellMask = (1u << cellPixels_) - 1;
                for (int x = 0; x < glyph.width; x += cellPixels_) {
                    unsigned key = 0;
                    if (whole) {
                        const int shift = 8 - cellPixels_ - x % 8;
                        for (int r = 0; r < chunkRows_; ++r) {
                            key = key << cellPixels_ | ((rows[r][x / 8] >> shift) & cellMask);
                        }
                    } else {
                        for (int r = pixelRow; r < pixelRow + chunkRows_; ++r) {
                            key = key << cellPixels_ |
                                  glyphBits(glyph, block.height, r, x, cellPixels_, outside);
                        }
                    }
                    if (fixed && fixedCodes_ && colorsInk) {
                        // The common case, without a branch on the art: every cell looks up the
                        // colour of its place and copies a code of one size, which counts only
                        // for ink of another colour than the one set; then its own copy.
                        const std::size_t place =
                            static_cast<std::size_t>(alongX * pixelX + alongY * pixelY);
                        int id = placeIds_[place];
                        if (id < 0) {
                            id = colorId(pixelX, pixelY, pixelWidth, pixelHeight);
                            placeIds_[place] = id;
                        }
                        const bool change = cells_.ink[key] != 0 && id != current;
                        const std::size_t which = current >= 0 ? 1 : 0;
                        const std::size_t code = static_cast<std::size_t>(id);
                        std::memcpy(at, codePool_.data() + (2 * code + which) * codeStride,
                                    codeStride);
                        const std::size_t length =
                            which != 0 ? codeLength_[code].switched : codeLength_[code].alone;
                        at += change ? length : 0;
                        current = change ? id : current;
                        std::memcpy(at, cellPool_.data() + key * cellStride, cellStride);
                        at += cellLength_[key];
                        column += cellColumns_;
                        pixelX += cellPixels_;
                        continue;
                    }
                    const Entry& entry = cells_.entries[key];
                    if (cells_.ink[key] && colorsInk) {
                        // The colour of this place, known after its first look-up.
                        const std::size_t place =
                            static_cast<std::size_t>(alongX * pixelX + alongY * pixelY);
                        int id = placeIds_[place];
                        if (id < 0) {
                            id = colorId(pixelX, pixelY, pixelWidth, pixelHeight);
                            placeIds_[place] = id;
                        }
                        if (id != current) {
                            if (current >= 0) {
                                const std::string& end = codes_.inkEnd();
                                std::memcpy(at, end.data(), end.size());
                                at += end.size();
                            }
                            const std::string& code = colorCodes_[static_cast<std::size_t>(id)];
                            std::memcpy(at, code.data(), code.size());
                            at += code.size();
                            current = id;
                        }
                    }
                    std::memcpy(at, cells_.pool.data() + entry.offset, entry.length);
                    at += entry.length;
                    column += cellColumns_;
                    pixelX += cellPixels_;
                }
                o.append(cellBuffer_.data(), static_cast<std::size_t>(at - cellBuffer_.data()));
            }
        }
        // Back out through the rings: their right sides.
        while (depth-- > 0) {
            const FrameLayer& ring = rings[depth];
            if (ring.border) {
                ink(column, row, borderLines(ring.style).down);
                column += 1;
            } else {
                blanks(ring.padding * cellColumns_);
                column += ring.padding * cellColumns_;
            }
        }
        if (current >= 0 && !codes_.inkEnd().empty()) {
            o += codes_.inkEnd();
        }
        o += current >= 0 || !codes_.lineStart().empty() ? resetRowEnd : lineEnd_;
        // Handed on some tens of kilobytes at a time, not row by row (the wide style's are
        // short).
        if (o.size() >= handOnBytes) {
            handOn();
        }
    }
    handOn();
}

}  // namespace kitvu
