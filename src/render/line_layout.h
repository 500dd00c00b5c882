// The renderer's fourth stage: glyphs into lines of art. Each input line becomes one block or,
// where it is wider than the width, several: the line is broken before the glyph that would
// not fit, so that no glyph is ever cut and no block is left empty. Alignment places each
// block within the width. A block goes on as soon as it is complete; the layout holds only
// the glyphs of the line it is building.
#pragma once

#include <cstdint>
#include <vector>

#include "render/art_block.h"
#include "render/render_options.h"

namespace kitvu {

struct LayoutOptions {
    // Lines are wrapped at this many output cells; 0: never.
    int wrapCells = 0;
    // Pixels across one output cell (1, or 2 for the quadrant and braille styles): widths and
    // padding are whole cells.
    int cellPixels = 1;
    RenderAlign align = RenderAlign::left;
    std::int16_t lineHeight = 16;
    // Pixels between glyphs (negative: they overlap), counted when wrapping; the effects stage
    // moves the glyphs.
    int spacing = 0;
};

class LineLayout {
  public:
    LineLayout(const LayoutOptions& options, BlockSink& next) : options_(options), next_(next) {}

    // c is the character the glyph stands for (the placeholder for what has none); the glyph's
    // bytes must stay valid until the block that holds it is handed on.
    void add(char32_t c, const PlacedGlyph& glyph);
    void lineEnd();
    // Ends the last line, if any.
    void finish();

  private:
    void emit();
    int cellsOf(int pixels) const {
        return (pixels + options_.cellPixels - 1) / options_.cellPixels;
    }
    int paddingCells() const;

    LayoutOptions options_;
    BlockSink& next_;
    std::vector<PlacedGlyph> line_;
    int lineCells_ = 0;
    std::int32_t linePixels_ = 0;
    bool lineOpen_ = false;
};

}  // namespace kitvu
