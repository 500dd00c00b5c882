#include "render/cell_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "codes/character_width.h"
#include "codes/quadrant_blocks.h"
#include "codes/utf8.h"
#include "render/text_title.h"

namespace kitvu {

namespace {

// Glyphs of a row made at once: small enough that a piece is a few hundred kilobytes at most.
constexpr std::size_t piecesGlyphs = 1024;
// Bytes of rows gathered before they are handed on.
constexpr std::size_t gatheredBytes = 32768;

// The cell characters of the block styles, by the bits of the cell (1 = inked).
std::string halfBlock(int top, int bottom, const std::string& blank) {
    static const char* const blocks[] = {nullptr, "\u2584", "\u2580", "\u2588"};
    const int bits = top << 1 | bottom;
    return bits == 0 ? blank : blocks[bits];
}

std::string quadrantBlock(int upperLeft, int upperRight, int lowerLeft, int lowerRight,
                          const std::string& blank) {
    const int inked = upperLeft | upperRight << 1 | lowerLeft << 2 | lowerRight << 3;
    return inked == 0 ? blank : utf8::encode(quadrantBlocks[static_cast<std::size_t>(inked)]);
}

// dots: the braille dot bits (dot 1 = 0x01 ... dot 8 = 0x80).
std::string brailleCell(int dots, const std::string& blank) {
    return dots == 0 ? blank : utf8::encode(static_cast<char32_t>(0x2800 + dots));
}

}  // namespace

namespace {

ColorSyntax syntaxOf(RenderFormat format) {
    switch (format) {
        case RenderFormat::irc:
            return ColorSyntax::irc;
        case RenderFormat::html:
        case RenderFormat::htmlFragment:
            return ColorSyntax::html;
        default:
            return ColorSyntax::terminal;
    }
}

bool isHtml(RenderFormat format) {
    return format == RenderFormat::html || format == RenderFormat::htmlFragment;
}

}  // namespace

CellWriter::CellWriter(const RenderOptions& options)
    : options_(options),
      // A whole page is shown on white; a fragment lands on a page that is not known.
      plan_(options.effects.color,
            options.format == RenderFormat::html ? Paper::white : Paper::terminal,
            options.format == RenderFormat::text ? options.effects.depth : ColorDepth::trueColor),
      codes_(syntaxOf(options.format), options.effects.depth, options.effects.color.background) {
    const RenderStyle style = options_.style;
    const bool blocks = style == RenderStyle::half || style == RenderStyle::quadrant ||
                        style == RenderStyle::braille;
    const std::string ink = options_.ink.value_or(style == RenderStyle::wide ? "\u2588" : "+");
    const std::string blank =
        options_.blank.value_or(style == RenderStyle::braille ? "\u2800" : " ");
    switch (style) {
        case RenderStyle::pixels:
        case RenderStyle::wide:
            chunkPixels_ = 8;
            chunkRows_ = 1;
            cellPixels_ = 1;
            break;
        case RenderStyle::half:
            chunkPixels_ = 4;
            chunkRows_ = 2;
            cellPixels_ = 1;
            break;
        case RenderStyle::quadrant:
            chunkPixels_ = 4;
            chunkRows_ = 2;
            cellPixels_ = 2;
            break;
        case RenderStyle::braille:
            chunkPixels_ = 2;
            chunkRows_ = 4;
            cellPixels_ = 2;
            break;
    }
    const int repeat = style == RenderStyle::wide ? 2 : 1;
    if (blocks) {
        cellColumns_ = std::max(1, terminalColumns(blank));
    } else {
        cellColumns_ = repeat * std::max({1, terminalColumns(ink), terminalColumns(blank)});
    }
    lineEnd_ = options_.crlf ? "\r\n" : "\n";
    std::string blankCell;
    for (int i = 0; i < repeat; ++i) {
        blankCell += blank;
    }
    blankUnit_ = isHtml(options_.format) ? escapeMarkup(blankCell) : blankCell;
    chunks_ = makeTable(chunkPixels_, ink, blank);
    cells_ = makeTable(cellPixels_, ink, blank);
    makeRunTable();
    if (cells_.longest <= cellStride) {
        cellPool_.assign(cells_.entries.size() * cellStride, '\0');
        for (std::size_t key = 0; key < cells_.entries.size(); ++key) {
            const Entry& entry = cells_.entries[key];
            std::memcpy(cellPool_.data() + key * cellStride, cells_.pool.data() + entry.offset,
                        entry.length);
            cellLength_.push_back(static_cast<std::uint8_t>(entry.length));
        }
    }
    const bool colored = codes_.writes() && (plan_.colorsInk() || plan_.background());
    // HTML's background is its <pre>'s.
    decorated_ = colored && !(isHtml(options_.format) && !plan_.varies());
}

CellWriter::Table CellWriter::makeTable(int pixels, const std::string& ink,
                                        const std::string& blank) const {
    const RenderStyle style = options_.style;
    const int repeat = style == RenderStyle::wide ? 2 : 1;
    const bool html = isHtml(options_.format);
    Table table;
    table.pixels = pixels;
    // One entry per key: the bits of a chunk, chunkRows_ rows of `pixels` bits, the top row
    // in the high bits, each row's leftmost pixel highest.
    const int keys = 1 << (pixels * chunkRows_);
    const int cells = pixels / cellPixels_;
    table.entries.reserve(static_cast<std::size_t>(keys));
    table.ink.reserve(static_cast<std::size_t>(keys));
    if (cells % 2 == 0) {
        // The table is made at every start, and making each entry cell by cell was a third of
        // what `kitvu render` did for a word: an entry is its left half's entry and then its
        // right half's, from the table of half as many pixels.
        const int halfPixels = pixels / 2;
        const Table half = makeTable(halfPixels, ink, blank);
        // Every half entry comes twice for each entry of the other half.
        table.pool.resize(half.pool.size() * 2 *
                          (static_cast<std::size_t>(1) << (halfPixels * chunkRows_)));
        char* out = table.pool.data();
        const unsigned rowMask = (1u << pixels) - 1;
        const unsigned halfMask = (1u << halfPixels) - 1;
        for (int key = 0; key < keys; ++key) {
            unsigned left = 0;
            unsigned right = 0;
            for (int row = 0; row < chunkRows_; ++row) {
                const unsigned bits =
                    (static_cast<unsigned>(key) >> ((chunkRows_ - 1 - row) * pixels)) & rowMask;
                left = left << halfPixels | bits >> halfPixels;
                right = right << halfPixels | (bits & halfMask);
            }
            const Entry& first = half.entries[left];
            const Entry& second = half.entries[right];
            const std::size_t start = static_cast<std::size_t>(out - table.pool.data());
            std::memcpy(out, half.pool.data() + first.offset, first.length);
            out += first.length;
            std::memcpy(out, half.pool.data() + second.offset, second.length);
            out += second.length;
            const std::size_t length = first.length + second.length;
            table.ink.push_back((key ^ (options_.invert ? keys - 1 : 0)) != 0);
            table.entries.push_back(
                {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length)});
            table.longest = std::max(table.longest, length);
        }
        table.fixed = half.fixed * 2;
        return table;
    }
    table.pool.reserve(static_cast<std::size_t>(keys * cells * repeat) *
                       std::max(ink.size(), blank.size()));
    auto put = [&](std::string_view shown) {
        if (html) {
            table.pool += escapeMarkup(shown);
        } else {
            table.pool += shown;
        }
    };
    for (int key = 0; key < keys; ++key) {
        auto pixel = [&](int x, int row) {
            const int shift = (chunkRows_ - 1 - row) * pixels + (pixels - 1 - x);
            return ((key >> shift) & 1) ^ (options_.invert ? 1 : 0);
        };
        const std::size_t start = table.pool.size();
        for (int cell = 0; cell < cells; ++cell) {
            const int x = cell * cellPixels_;
            switch (style) {
                case RenderStyle::pixels:
                case RenderStyle::wide:
                    for (int i = 0; i < repeat; ++i) {
                        put(pixel(x, 0) ? ink : blank);
                    }
                    break;
                case RenderStyle::half:
                    put(halfBlock(pixel(x, 0), pixel(x, 1), blank));
                    break;
                case RenderStyle::quadrant:
                    put(quadrantBlock(pixel(x, 0), pixel(x + 1, 0), pixel(x, 1), pixel(x + 1, 1),
                                      blank));
                    break;
                case RenderStyle::braille:
                    put(brailleCell(pixel(x, 0) | pixel(x, 1) << 1 | pixel(x, 2) << 2 |
                                        pixel(x + 1, 0) << 3 | pixel(x + 1, 1) << 4 |
                                        pixel(x + 1, 2) << 5 | pixel(x, 3) << 6 |
                                        pixel(x + 1, 3) << 7,
                                    blank));
                    break;
            }
        }
        const std::size_t length = table.pool.size() - start;
        table.ink.push_back((key ^ (options_.invert ? keys - 1 : 0)) != 0);
        table.entries.push_back(
            {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length)});
        table.longest = std::max(table.longest, length);
    }
    table.fixed = table.longest;
    for (const Entry& entry : table.entries) {
        if (entry.length != table.fixed) {
            table.fixed = 0;
        }
    }
    return table;
}

void CellWriter::begin() {
    // A whole page names itself by its text: its head waits for the first block (or the end),
    // by when the text has begun to arrive.
    headPending_ = options_.format == RenderFormat::html;
    wroteBlock_ = false;
    if (options_.format == RenderFormat::htmlFragment) {
        writeHead();
    }
}

void CellWriter::writeHead() {
    headPending_ = false;
    if (options_.format == RenderFormat::html) {
        const std::string title = title_.text().empty() ? "kitvu" : escapeMarkup(title_.text());
        out() += "<!DOCTYPE html>" + lineEnd_ + "<html>" + lineEnd_ + "<head>" + lineEnd_ +
                 "<meta charset=\"utf-8\">" + lineEnd_ + "<title>" + title + "</title>" + lineEnd_ +
                 "</head>" + lineEnd_ + "<body>" + lineEnd_;
    }
    // Lines of art touch: no gap between the rows of a block.
    std::string style = "line-height:1";
    if (plan_.background()) {
        style += ";background:" + hexColor(plan_.background()->rgb);
    }
    if (plan_.colorsInk() && !plan_.varies()) {
        style += ";color:" + hexColor(plan_.inkAt(0, 0, 1, 1).rgb);
    }
    out() += options_.format == RenderFormat::htmlFragment && style == "line-height:1"
                 ? "<pre>"
                 : "<pre style=\"" + style + "\">";
}

void CellWriter::finish() {
    if (headPending_) {
        writeHead();
    }
    if (isHtml(options_.format)) {
        out() += "</pre>";
        out() += lineEnd_;
    }
    if (options_.format == RenderFormat::html) {
        out() += "</body>" + lineEnd_ + "</html>" + lineEnd_;
    }
}

bool CellWriter::rowShowsInk(const ArtBlock& block, int row) const {
    const unsigned outside = options_.invert ? 1 : 0;
    for (const PlacedGlyph& glyph : block.glyphs) {
        for (int x = 0; x < glyph.width; x += 8) {
            const int n = std::min(8, glyph.width - x);
            const unsigned all = (1u << n) - 1;
            const unsigned bits = glyphBits(glyph, block.height, row, x, n, outside);
            if (options_.invert ? bits != all : bits != 0) {
                return true;
            }
        }
    }
    return false;
}

void CellWriter::block(const ArtBlock& block) {
    if (headPending_) {
        writeHead();
    }
    if (wroteBlock_ && options_.effects.lineGap > 0 && !options_.effects.vertical) {
        for (int i = 0; i < (options_.effects.lineGap + chunkRows_ - 1) / chunkRows_; ++i) {
            out() += lineEnd_;
        }
    }
    wroteBlock_ = true;
    int top = 0;
    int bottom = block.height;
    if (options_.trim) {
        while (top < bottom && !rowShowsInk(block, top)) {
            ++top;
        }
        while (bottom > top && !rowShowsInk(block, bottom - 1)) {
            --bottom;
        }
    }
    if (decorated_ || block.frame != nullptr) {
        writeDecorated(block, top, bottom);
        return;
    }
    if (top == bottom) {
        out() += lineEnd_;  // a blank line, trimmed: one empty line keeps paragraphs apart
        return;
    }
    const std::size_t padding = static_cast<std::size_t>(block.leftPadding / cellPixels_);
    const std::size_t longest = std::max(chunks_.longest, cells_.longest * chunkPixels_);
    const auto chunkMask = static_cast<unsigned>(chunkPixels_ - 1);
    const int chunkShift = std::countr_zero(static_cast<unsigned>(chunkPixels_));
    // What every row of the block is like, found once: whether every glyph is whole chunks,
    // the shape of each piece's glyphs for the run table, and the room the largest piece of a row
    // needs (the fixed copies of the run table write up to a stride past the last entry).
    bool wholeChunks = true;
    std::size_t bound = 0;
    pieceShapes_.clear();
    for (std::size_t first = 0; first < block.glyphs.size() || first == 0; first += piecesGlyphs) {
        std::size_t pieceBound =
            (first == 0 ? padding * blankUnit_.size() : 0) + static_cast<std::size_t>(runStride_);
        const std::size_t stop = std::min(block.glyphs.size(), first + piecesGlyphs);
        pieceShapes_.push_back(
            runStride_ > 0 ? runShapeOf(block.glyphs.subspan(first, stop - first)) : RunShape{});
        for (std::size_t i = first; i < stop; ++i) {
            const PlacedGlyph& glyph = block.glyphs[i];
            // A chunk is 2, 4 or 8 pixels: a mask and a shift, not a division for each glyph.
            const auto width = static_cast<unsigned>(glyph.width);
            wholeChunks = wholeChunks && (width & chunkMask) == 0;
            pieceBound += (static_cast<std::size_t>(width >> chunkShift) + 1) * longest;
        }
        bound = std::max(bound, pieceBound);
        if (block.glyphs.empty()) {
            break;
        }
    }
    if (buffer_.size() < bound) {
        buffer_.resize(bound);
    }
    const bool pixelRows = chunkRows_ == 1 && wholeChunks;
    // Each row goes out in pieces of a few glyphs, handed on as they are made: a line of any
    // length costs its glyphs' records, never its art (a million characters on one line are
    // hundreds of megabytes of text).
    // Rows are gathered in the buffer and go out a few tens of kilobytes at a time (one append
    // and one hand-on for many rows); a row of several pieces goes out piece by piece.
    const std::size_t room = bound + lineEnd_.size();
    if (buffer_.size() < room + gatheredBytes) {
        buffer_.resize(room + gatheredBytes);
    }
    const bool severalPieces = block.glyphs.size() > piecesGlyphs;
    std::size_t gathered = 0;
    auto send = [&] {
        out().append(buffer_.data(), gathered);
        gathered = 0;
        handOn();
    };
    if (runStride_ > 0 && !severalPieces && !options_.trim) {
        // The common case: one call writes rows until the buffer is full.
        const char* const limit = buffer_.data() + gatheredBytes;
        for (int row = top; row < bottom;) {
            if (gathered > gatheredBytes) {
                send();
            }
            char* end = buffer_.data() + gathered;
            row = (this->*runRows_)(block.glyphs, block.height, row, bottom, padding,
                                    pieceShapes_[0], end, limit);
            gathered = static_cast<std::size_t>(end - buffer_.data());
        }
        send();
        return;
    }
    for (int row = top; row < bottom; row += chunkRows_) {
        std::size_t heldBlanks = 0;  // blanks at the end of what was made, dropped if the row ends
        for (std::size_t first = 0; first < block.glyphs.size() || first == 0;
             first += piecesGlyphs) {
            const std::span<const PlacedGlyph> piece =
                block.glyphs.subspan(first, std::min(piecesGlyphs, block.glyphs.size() - first));
            const std::size_t lead = first == 0 ? padding : 0;
            if (gathered > gatheredBytes) {
                send();
            }
            char* start = buffer_.data() + gathered;
            char* end = start;
            for (std::size_t i = 0; i < lead; ++i) {
                std::memcpy(end, blankUnit_.data(), blankUnit_.size());
                end += blankUnit_.size();
            }
            if (runStride_ > 0) {
                end =
                    writeRunRow(piece, block.height, row, end, pieceShapes_[first / piecesGlyphs]);
            } else if (pixelRows && chunks_.fixed == 8) {
                end = writePixelRow<8>(piece, row, end);
            } else if (pixelRows && chunks_.fixed == 16) {
                end = writePixelRow<16>(piece, row, end);
            } else if (pixelRows) {
                end = writePixelRow<0>(piece, row, end);
            } else {
                end = writeChunkRow(piece, block.height, row, end);
            }
            if (options_.trim && !blankUnit_.empty()) {
                // Blanks at the end of a piece are held back until ink follows them.
                const std::size_t unit = blankUnit_.size();
                std::size_t blanks = 0;
                while (static_cast<std::size_t>(end - start) >= unit &&
                       std::memcmp(end - unit, blankUnit_.data(), unit) == 0) {
                    end -= unit;
                    ++blanks;
                }
                if (end != start && heldBlanks > 0) {
                    // The held blanks go out before this piece, after what was gathered.
                    out().append(buffer_.data(), gathered);
                    for (; heldBlanks > 0; --heldBlanks) {
                        out() += blankUnit_;
                        if (heldBlanks % 65536 == 0) {
                            handOn();
                        }
                    }
                    const std::size_t made = static_cast<std::size_t>(end - start);
                    std::memmove(buffer_.data(), start, made);
                    start = buffer_.data();
                    end = start + made;
                }
                heldBlanks += blanks;
            }
            gathered = static_cast<std::size_t>(end - buffer_.data());
            if (severalPieces) {
                send();
            }
            if (block.glyphs.empty()) {
                break;
            }
        }
        std::memcpy(buffer_.data() + gathered, lineEnd_.data(), lineEnd_.size());
        gathered += lineEnd_.size();
    }
    send();
}

// One byte of a glyph row is one entry: the common case, kept tight. Length: the byte length
// of every entry when they are all alike, else 0.
template <std::size_t Length>
char* CellWriter::writePixelRow(std::span<const PlacedGlyph> glyphs, int row, char* end) const {
    const char* pool = chunks_.pool.data();
    const Entry* entries = chunks_.entries.data();
    for (const PlacedGlyph& glyph : glyphs) {
        const std::uint8_t* bytes = glyph.rows + static_cast<std::ptrdiff_t>(row) * glyph.stride;
        for (int k = 0; k < glyph.width / 8; ++k) {
            const Entry& entry = entries[bytes[k]];
            std::memcpy(end, pool + entry.offset, Length != 0 ? Length : entry.length);
            end += Length != 0 ? Length : entry.length;
        }
    }
    return end;
}

char* CellWriter::writeChunkRow(std::span<const PlacedGlyph> glyphs, int height, int row,
                                char* end) const {
    const unsigned outside = options_.invert ? 1 : 0;
    for (const PlacedGlyph& glyph : glyphs) {
        int x = 0;
        // Whole chunks first, then single cells for what is left of the glyph's width.
        for (const Table* table : {&chunks_, &cells_}) {
            const int pixels = table->pixels;
            const int stop =
                table == &chunks_ ? glyph.width - glyph.width % chunkPixels_ : glyph.width;
            for (; x < stop; x += pixels) {
                unsigned key = 0;
                for (int r = row; r < row + chunkRows_; ++r) {
                    key = key << pixels | glyphBits(glyph, height, r, x, pixels, outside);
                }
                const Entry& entry = table->entries[key];
                std::memcpy(end, table->pool.data() + entry.offset, entry.length);
                end += entry.length;
            }
        }
    }
    return end;
}

}  // namespace kitvu
