#include "render/line_layout.h"

namespace kitvu {

void LineLayout::add(char32_t, const PlacedGlyph& glyph) {
    lineOpen_ = true;
    const int cells = cellsOf(glyph.width + (line_.empty() ? 0 : options_.spacing));
    if (options_.wrapCells > 0 && !line_.empty() && lineCells_ + cells > options_.wrapCells) {
        emit();
    }
    line_.push_back(glyph);
    lineCells_ += cells;
    linePixels_ += glyph.width;
}

void LineLayout::lineEnd() {
    emit();
    lineOpen_ = false;
}

void LineLayout::finish() {
    if (lineOpen_) {
        lineEnd();
    }
    next_.end();
}

int LineLayout::paddingCells() const {
    const int wrap = options_.wrapCells;
    if (wrap == 0 || line_.empty() || lineCells_ >= wrap || options_.align == RenderAlign::left) {
        return 0;
    }
    const int room = wrap - lineCells_;
    return options_.align == RenderAlign::right ? room : room / 2;
}

void LineLayout::emit() {
    ArtBlock block;
    block.glyphs = line_;
    block.height = options_.lineHeight;
    block.width = linePixels_;
    block.leftPadding = paddingCells() * options_.cellPixels;
    block.wrapWidth = options_.wrapCells * options_.cellPixels;
    next_.block(block);
    line_.clear();
    lineCells_ = 0;
    linePixels_ = 0;
}

}  // namespace kitvu
