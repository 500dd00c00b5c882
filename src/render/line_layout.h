// The renderer's fourth stage: glyphs into lines of art. Each input line becomes one block or,
// where it is wider than the width, several, broken where Unicode's line breaking rules
// (UAX #14, given as LineBreakRules; the command line's come from libunibreak) allow: Latin words
// stay whole, CJK text breaks between any two characters but no line starts with 。，、）」 or ends
// with （「, spaces at a break hang past the width and are dropped; a word wider than the width is
// broken before the glyph that does not fit. No glyph is ever cut and no block is left empty.
// Alignment places each block within the width. A block goes on as soon as it is complete; the
// layout holds only the glyphs of the line it is building.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "render/art_block.h"
#include "render/render_options.h"

namespace kitvu {

// Where a line may break, by Unicode's rules (UAX #14): sets breaks[i] (sized as text) to
// nonzero where a line may break after text[i], to 0 where it may not. Only the last break
// counts: the entries before it may be left at 1. As Unicode's rules do, they must allow a break
// before a character that breaksEitherSide() after one that does, or after an ASCII letter or
// digit, with or without spaces between, whatever comes before: the layout breaks there without
// asking.
using LineBreakRules = void (*)(const std::u32string& text, std::vector<char>& breaks);

// Characters of the classes that allow a break before and after them whatever comes before
// (ID, H2, H3), in every version of Unicode's rules since 6.0: the CJK Unified Ideographs it
// knows, the Hangul syllables, and the kana but the small ones and the marks. Between two of
// them, a line that does not fit breaks at once, where asking the rules each time was the
// most of what a wrapped CJK text cost.
constexpr bool breaksEitherSide(char32_t c) {
    if ((c >= 0x4E00 && c <= 0x9FCB) || (c >= 0xAC00 && c <= 0xD7A3)) {
        return true;
    }
    if (c < 0x3042 || c > 0x30FA || (c > 0x3093 && c < 0x30A2)) {
        return false;
    }
    // Not the small kana, which are of another class (CJ).
    return std::u32string_view(U"ぃぅぇぉっゃゅょゎィゥェォッャュョヮヵヶ").find(c) ==
           std::u32string_view::npos;
}

struct LayoutOptions {
    // Lines are wrapped at this many output cells; 0: never.
    int wrapCells = 0;
    // Pixels across one output cell (1, or 2 for the quadrant and braille styles): widths and
    // padding are whole cells.
    int cellPixels = 1;
    RenderAlign align = RenderAlign::left;
    std::int16_t lineHeight = 16;
    // nullptr: a line may break between any two glyphs.
    LineBreakRules breakRules = nullptr;
    // Pixels between glyphs (negative: they overlap), counted when wrapping; the effects stage
    // moves the glyphs.
    int spacing = 0;
};

class LineLayout {
  public:
    LineLayout(const LayoutOptions& options, BlockSink& next) : options_(options), next_(next) {}

    // c is the character the glyph stands for (the placeholder for what has none); the glyph's
    // bytes must stay valid until the block that holds it is handed on.
    void add(char32_t c, const PlacedGlyph& glyph) {
        lineOpen_ = true;
        const int cells = cellsOf(glyph.width + (line_.empty() ? 0 : options_.spacing));
        if (options_.wrapCells > 0 && !line_.empty() && lineCells_ + cells > options_.wrapCells) {
            addPastTheWidth(c, glyph, cells);
            return;
        }
        append(c, glyph, cells);
    }
    // A tab: spaces up to the next stop, every eight spaces as a terminal sets them, counted
    // from the start of the line as drawn (a wrapped line starts anew).
    void addTab(const PlacedGlyph& space);
    // A combining mark: drawn over the glyph before it on the line, centred on it.
    void addMark(const PlacedGlyph& mark);
    void lineEnd();
    // Ends the last line, if any.
    void finish();

  private:
    // Adds a glyph of `cells` that does not fit on the line: the line ends first.
    void addPastTheWidth(char32_t c, const PlacedGlyph& glyph, int cells);
    void append(char32_t c, const PlacedGlyph& glyph, int cells) {
        line_.push_back(glyph);
        characters_.push_back(c);
        lineCells_ += cells;
        linePixels_ += glyph.width;
    }
    // Ends the line where the rules allow before `next` (which does not fit) is added.
    void breakBefore(char32_t next);
    // Hands on the first `count` glyphs as a block; the rest begin the next line. atBreak:
    // the line is broken within an input line, so spaces at its end hang.
    void emit(std::size_t count, bool atBreak);
    int cellsOf(int pixels) const {
        // One pixel a cell for every style but two, which have two: no division for each glyph.
        if (options_.cellPixels == 1) {
            return pixels;
        }
        if (options_.cellPixels == 2 && pixels >= 0) {
            return (pixels + 1) >> 1;
        }
        return (pixels + options_.cellPixels - 1) / options_.cellPixels;
    }
    int paddingCells(int cells, bool empty) const;

    LayoutOptions options_;
    BlockSink& next_;
    std::vector<PlacedGlyph> line_;
    std::vector<char32_t> characters_;             // what each glyph of line_ stands for
    std::deque<std::vector<std::uint8_t>> drawn_;  // glyphs with marks drawn over them
    std::u32string breakText_;  // the line and the glyph that does not fit, for the rules
    std::vector<char> breaks_;
    int lineCells_ = 0;
    std::int32_t linePixels_ = 0;
    bool lineOpen_ = false;
};

}  // namespace kitvu
