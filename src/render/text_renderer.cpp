#include "render/text_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "codes/quadrant_blocks.h"
#include "codes/utf8.h"

namespace kitvu {

namespace {

constexpr int glyphRows = 16;
constexpr std::uint8_t notLooked = 0;
constexpr std::uint8_t notInFont = 1;

// The record of the space: blank, and only its left 8 pixels are used.
constexpr std::array<std::uint8_t, 32> blankRecord{};

bool wideCharacter(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

std::string escapeHtml(std::string_view s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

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

int terminalColumns(std::string_view s) {
    int columns = 0;
    while (!s.empty()) {
        const utf8::Decoded d = utf8::decodeFirst(s);
        const std::size_t length = std::max<std::size_t>(d.length, 1);
        columns += d.status == utf8::Status::ok && wideCharacter(d.character) ? 2 : 1;
        s.remove_prefix(std::min(length, s.size()));
    }
    return columns;
}

TextRenderer::TextRenderer(const RenderOptions& options, const FontImage& font)
    : options_(options),
      font_(font),
      // calloc: the pages of characters never seen are never touched.
      cellCache_(static_cast<CachedCell*>(std::calloc(0x10000, sizeof(CachedCell)))) {
    if (!cellCache_) {
        throw std::bad_alloc();
    }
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
    if (options_.format == RenderFormat::svg) {
        cellPixels_ = 1;
        cellColumns_ = 1;
    } else if (blocks) {
        cellColumns_ = std::max(1, terminalColumns(blank));
    } else {
        cellColumns_ = repeat * std::max({1, terminalColumns(ink), terminalColumns(blank)});
    }
    if (options_.width > 0) {
        wrapCells_ = std::max(1, options_.width / cellColumns_);
    }
    lineEnd_ = options_.crlf ? "\r\n" : "\n";

    const bool html = options_.format == RenderFormat::html;
    auto written = [&](const std::string& s) { return html ? escapeHtml(s) : s; };
    std::string blankCell;
    for (int i = 0; i < repeat; ++i) {
        blankCell += blank;
    }
    blankUnit_ = written(blankCell);

    // One entry per key: the bits of a chunk, chunkRows_ rows of chunkPixels_ bits, the top row
    // in the high bits, each row's leftmost pixel highest.
    // SVG draws the pixels itself and needs no entries; its one-pixel cells would read the
    // block styles' chunks beyond their edge.
    const int cells = options_.format == RenderFormat::svg ? 0 : chunkPixels_ / cellPixels_;
    for (int key = 0; key < 256; ++key) {
        auto pixel = [&](int x, int row) {
            const int shift = (chunkRows_ - 1 - row) * chunkPixels_ + (chunkPixels_ - 1 - x);
            return ((key >> shift) & 1) ^ (options_.invert ? 1 : 0);
        };
        std::string entry;
        for (int cell = 0; cell < cells; ++cell) {
            const int x = cell * cellPixels_;
            std::string shown;
            switch (style) {
                case RenderStyle::pixels:
                case RenderStyle::wide:
                    for (int i = 0; i < repeat; ++i) {
                        shown += pixel(x, 0) ? ink : blank;
                    }
                    break;
                case RenderStyle::half:
                    shown = halfBlock(pixel(x, 0), pixel(x, 1), blank);
                    break;
                case RenderStyle::quadrant:
                    shown = quadrantBlock(pixel(x, 0), pixel(x + 1, 0), pixel(x, 1),
                                          pixel(x + 1, 1), blank);
                    break;
                case RenderStyle::braille:
                    shown = brailleCell(pixel(x, 0) | pixel(x, 1) << 1 | pixel(x, 2) << 2 |
                                            pixel(x + 1, 0) << 3 | pixel(x + 1, 1) << 4 |
                                            pixel(x + 1, 2) << 5 | pixel(x, 3) << 6 |
                                            pixel(x + 1, 3) << 7,
                                        blank);
                    break;
            }
            entry += written(shown);
        }
        table_[static_cast<std::size_t>(key)] = {static_cast<std::uint32_t>(pool_.size()),
                                                 static_cast<std::uint32_t>(entry.size())};
        pool_ += entry;
    }

    for (std::size_t key = 0; key < table_.size(); ++key) {
        longestEntry_ = std::max<std::size_t>(longestEntry_, table_[key].length);
    }
    fixedEntry_ = longestEntry_;
    for (std::size_t key = 0; key < table_.size(); ++key) {
        if (table_[key].length != fixedEntry_) {
            fixedEntry_ = 0;
        }
    }

    const std::optional<GlyphChoice> box = chooseGlyph(placeholderCharacter, options_.face);
    placeholder_ = box ? glyphRecord(font_, box->face, box->glyph) : blankRecord.data();
}

void TextRenderer::begin(std::string& out) {
    if (options_.format == RenderFormat::html) {
        out += "<pre>";
    }
}

TextRenderer::Cell TextRenderer::lookUp(char32_t c) const {
    const std::optional<GlyphChoice> choice = chooseGlyph(c, options_.face);
    if (!choice) {
        return {nullptr, 16};
    }
    if (choice->glyph == 0) {
        return {blankRecord.data(), 8};
    }
    return {glyphRecord(font_, choice->face, choice->glyph), 16};
}

TextRenderer::Cell TextRenderer::cellOf(char32_t c) {
    if (c >= 0x10000) {
        return lookUp(c);
    }
    CachedCell& cached = cellCache_.get()[c];
    if (cached.pixels == notLooked) {
        const Cell cell = lookUp(c);
        cached.pixels = cell.record == nullptr ? notInFont : cell.pixels;
        cached.offset = cell.record == nullptr || cell.record == blankRecord.data()
                            ? 0
                            : static_cast<std::uint32_t>(cell.record - font_.bytes.data());
    }
    if (cached.pixels == notInFont) {
        return {nullptr, 16};
    }
    if (cached.pixels == 8) {
        return {blankRecord.data(), 8};
    }
    return {font_.bytes.data() + cached.offset, 16};
}

void TextRenderer::addMissing(MissingCharacter missing) {
    const std::uint32_t key = (missing.invalidByte ? 0x80000000u : 0u) | missing.value;
    if (seenMissing_.insert(key).second) {
        newMissing_.push_back(missing);
    }
}

void TextRenderer::addCharacter(char32_t c, std::string& out) {
    Cell cell = cellOf(c);
    if (cell.record == nullptr) {
        addMissing({false, c});
        cell = {placeholder_, 16};
    }
    addCell(cell, out);
}

void TextRenderer::addCell(Cell cell, std::string& out) {
    lineOpen_ = true;
    const int cells = cell.pixels / cellPixels_;
    if (wrapCells_ > 0 && !line_.empty() && lineCells_ + cells > wrapCells_) {
        writeBlock(out);
    }
    line_.push_back(cell);
    lineCells_ += cells;
}

void TextRenderer::write(std::string_view text, std::string& out) {
    // A character cut off at the end of the last piece goes on with the first bytes of this
    // one; whatever of those few bytes is cut off again waits for the next round.
    while (!carry_.empty() && !text.empty()) {
        std::string head = std::move(carry_);
        carry_.clear();
        const std::size_t taken = std::min<std::size_t>(text.size(), 4);
        head.append(text.substr(0, taken));
        text.remove_prefix(taken);
        writeBytes(head, out);
    }
    if (carry_.empty()) {
        writeBytes(text, out);
    }
}

void TextRenderer::writeBytes(std::string_view text, std::string& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            if (byte == '\n') {
                endLine(out);
            } else if (byte != '\r') {
                addCharacter(byte, out);
            }
            continue;
        }
        const utf8::Decoded d = utf8::decodeFirst(text.substr(i));
        if (d.status == utf8::Status::truncated) {
            carry_.assign(text.substr(i));
            return;
        }
        if (d.status == utf8::Status::ok) {
            addCharacter(d.character, out);
        } else {
            addMissing({true, byte});
            addCell({placeholder_, 16}, out);
        }
        i += d.length;
    }
}

void TextRenderer::finish(std::string& out) {
    if (!carry_.empty()) {
        addMissing({true, static_cast<unsigned char>(carry_[0])});
        addCell({placeholder_, 16}, out);
        carry_.clear();
    }
    if (lineOpen_) {
        endLine(out);
    }
    if (options_.format == RenderFormat::html) {
        out += "</pre>";
        out += lineEnd_;
    } else if (options_.format == RenderFormat::svg) {
        char header[320];
        std::snprintf(header, sizeof header,
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                      "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\" fill=\"#000\">\n",
                      svgWidth_, svgHeight_, svgWidth_, svgHeight_);
        out += header;
        out += svgShapes_;
        out += "</svg>\n";
        svgShapes_.clear();
    }
}

std::vector<MissingCharacter> TextRenderer::takeMissing() {
    std::vector<MissingCharacter> taken;
    taken.swap(newMissing_);
    return taken;
}

void TextRenderer::endLine(std::string& out) {
    writeBlock(out);
    lineOpen_ = false;
}

std::uint16_t TextRenderer::rowBits(const Cell& cell, int row) const {
    if (row >= glyphRows) {
        return options_.invert ? 0xFFFF : 0;  // below the glyph: shows as blank
    }
    return static_cast<std::uint16_t>(cell.record[2 * row] << 8 | cell.record[2 * row + 1]);
}

bool TextRenderer::rowShowsInk(int row) const {
    for (const Cell& cell : line_) {
        const std::uint16_t mask = cell.pixels == 16 ? 0xFFFF : 0xFF00;
        const std::uint16_t bits = rowBits(cell, row) & mask;
        if (options_.invert ? bits != mask : bits != 0) {
            return true;
        }
    }
    return false;
}

int TextRenderer::paddingCells(int lineCells) const {
    if (wrapCells_ == 0 || lineCells >= wrapCells_ || options_.align == RenderAlign::left) {
        return 0;
    }
    const int room = wrapCells_ - lineCells;
    return options_.align == RenderAlign::right ? room : room / 2;
}

void TextRenderer::writeBlock(std::string& out) {
    int top = 0;
    int bottom = glyphRows;
    if (options_.trim) {
        while (top < bottom && !rowShowsInk(top)) {
            ++top;
        }
        while (bottom > top && !rowShowsInk(bottom - 1)) {
            --bottom;
        }
    }
    if (options_.format == RenderFormat::svg) {
        writeSvgBlock();
    } else if (top == bottom) {
        out += lineEnd_;  // a blank line, trimmed: one empty line keeps paragraphs apart
    } else {
        const int padding = line_.empty() ? 0 : paddingCells(lineCells_);
        // The block is built in a buffer of the renderer, sized for the longest row each entry
        // could make, and goes to `out` in one piece.
        const std::size_t rowBound = padding * blankUnit_.size() +
                                     line_.size() * (16 / chunkPixels_) * longestEntry_ +
                                     lineEnd_.size();
        const std::size_t rows =
            static_cast<std::size_t>((bottom - top + chunkRows_ - 1) / chunkRows_);
        if (block_.size() < rows * rowBound) {
            block_.resize(rows * rowBound);
        }
        char* end = block_.data();
        for (int row = top; row < bottom; row += chunkRows_) {
            char* const rowStart = end;
            for (int i = 0; i < padding; ++i) {
                std::memcpy(end, blankUnit_.data(), blankUnit_.size());
                end += blankUnit_.size();
            }
            if (chunkRows_ == 1 && fixedEntry_ == 8) {
                end = writePixelRow<8>(row, end);
            } else if (chunkRows_ == 1 && fixedEntry_ == 16) {
                end = writePixelRow<16>(row, end);
            } else if (chunkRows_ == 1) {
                end = writePixelRow<0>(row, end);
            } else {
                end = writeBlockRow(row, end);
            }
            if (options_.trim && !blankUnit_.empty()) {
                const std::size_t unit = blankUnit_.size();
                while (static_cast<std::size_t>(end - rowStart) >= unit &&
                       std::memcmp(end - unit, blankUnit_.data(), unit) == 0) {
                    end -= unit;
                }
            }
            std::memcpy(end, lineEnd_.data(), lineEnd_.size());
            end += lineEnd_.size();
        }
        out.append(block_.data(), static_cast<std::size_t>(end - block_.data()));
    }
    line_.clear();
    lineCells_ = 0;
}

// One byte of the font is one entry: the common case, kept tight. Length: the byte length of
// every entry when they are all alike, else 0.
template <std::size_t Length>
char* TextRenderer::writePixelRow(int row, char* end) const {
    const char* pool = pool_.data();
    for (const Cell& cell : line_) {
        const Entry& left = table_[cell.record[2 * row]];
        std::memcpy(end, pool + left.offset, Length != 0 ? Length : left.length);
        end += Length != 0 ? Length : left.length;
        if (cell.pixels == 16) {
            const Entry& right = table_[cell.record[2 * row + 1]];
            std::memcpy(end, pool + right.offset, Length != 0 ? Length : right.length);
            end += Length != 0 ? Length : right.length;
        }
    }
    return end;
}

char* TextRenderer::writeBlockRow(int row, char* end) const {
    const char* pool = pool_.data();
    const unsigned chunkMask = (1u << chunkPixels_) - 1;
    for (const Cell& cell : line_) {
        for (int x = 0; x < cell.pixels; x += chunkPixels_) {
            unsigned key = 0;
            for (int r = row; r < row + chunkRows_; ++r) {
                key = key << chunkPixels_ |
                      ((rowBits(cell, r) >> (16 - x - chunkPixels_)) & chunkMask);
            }
            const Entry& entry = table_[key];
            std::memcpy(end, pool + entry.offset, entry.length);
            end += entry.length;
        }
    }
    return end;
}

void TextRenderer::writeSvgBlock() {
    int top = 0;
    int bottom = glyphRows;
    if (options_.trim) {
        while (top < bottom && !rowShowsInk(top)) {
            ++top;
        }
        while (bottom > top && !rowShowsInk(bottom - 1)) {
            --bottom;
        }
    }
    const int padding = paddingCells(lineCells_);
    int lineWidth = padding + lineCells_;
    if (wrapCells_ > 0 && options_.align != RenderAlign::left) {
        lineWidth = std::max(lineWidth, wrapCells_);
    }
    char rect[96];
    for (int row = top; row < bottom; ++row) {
        const int y = svgHeight_ + row - top;
        int x = padding;
        int runStart = -1;
        for (const Cell& cell : line_) {
            const std::uint16_t bits = rowBits(cell, row);
            for (int px = 0; px < cell.pixels; ++px, ++x) {
                const bool ink = ((bits >> (15 - px)) & 1) != (options_.invert ? 1 : 0);
                if (ink && runStart < 0) {
                    runStart = x;
                } else if (!ink && runStart >= 0) {
                    std::snprintf(rect, sizeof rect,
                                  "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\"/>\n", runStart,
                                  y, x - runStart);
                    svgShapes_ += rect;
                    runStart = -1;
                }
            }
        }
        if (runStart >= 0) {
            std::snprintf(rect, sizeof rect,
                          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\"/>\n", runStart, y,
                          x - runStart);
            svgShapes_ += rect;
        }
    }
    svgWidth_ = std::max(svgWidth_, lineWidth);
    svgHeight_ += bottom - top;
}

std::string renderText(std::string_view utf8Text, const RenderOptions& options,
                       const FontImage& font) {
    TextRenderer renderer(options, font);
    std::string out;
    renderer.begin(out);
    renderer.write(utf8Text, out);
    renderer.finish(out);
    return out;
}

}  // namespace kitvu
