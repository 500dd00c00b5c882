/*
 * Redraws blocks as bitmaps and hands them on. PixelEffect answers each block at once, while
 * VerticalPage gathers lines as columns in page_ and sends a page when the next column would pass
 * its width, or at end(). Without end() the last page would never go on. Glyph bytes are copied
 * because the incoming ones need not outlive the call.
 */
#include "render/block_effects.h"

#include <algorithm>

namespace kitvu {

void PixelEffect::block(const ArtBlock& block) {
    ArtBitmap bitmap = bitmapOf(block, spacing_);
    for (const Transform transform : transforms_) {
        bitmap = bitmap.transformed(transform);
    }
    // The wrap width comes with each block and replaces the one given at construction.
    placement_.wrapWidth = block.wrapWidth;
    emitBitmap(bitmap, placement_, next_);
}

void VerticalPage::block(const ArtBlock& block) {
    // One height serves all columns held for a page, so lines gathered together must be equally
    // high.
    lineHeight_ = block.height;
    // Set before any glyph is added, so that an empty line also leaves a column.
    columnOpen_ = true;
    for (const PlacedGlyph& glyph : block.glyphs) {
        add(glyph);
    }
    closeColumn();
}

std::int32_t VerticalPage::pageWidthWith(std::int32_t columnWidth) const {
    std::int32_t width = columnWidth;
    for (const Column& column : page_) {
        width += column.width + options_.columnGap;
    }
    return width;
}

void VerticalPage::add(const PlacedGlyph& glyph) {
    const std::int32_t advance = lineHeight_ + options_.spacing;
    const auto held = static_cast<std::int32_t>(column_.glyphs.size());
    // With 16-pixel lines, spacing 2 and a page height of 50, a third glyph would end at 52 and
    // starts a new column. A column's first glyph is taken even if it is too high.
    if (options_.pageHeight > 0 && held > 0 && held * advance + lineHeight_ > options_.pageHeight) {
        closeColumn();
        columnOpen_ = true;
    }
    Glyph copy;
    copy.width = glyph.width;
    copy.stride = glyph.stride;
    copy.rows.assign(glyph.rows,
                     glyph.rows + static_cast<std::ptrdiff_t>(glyph.stride) * lineHeight_);
    column_.glyphs.push_back(std::move(copy));
    column_.width = std::max<std::int32_t>(column_.width, glyph.width);
}

void VerticalPage::closeColumn() {
    if (!columnOpen_) {
        return;
    }
    // An empty line keeps its place as an empty column, as wide as a hanzi.
    if (column_.glyphs.empty()) {
        column_.width = lineHeight_;
    }
    // A column wider than the page still gets a page of its own.
    if (options_.pageWidth > 0 && !page_.empty() &&
        pageWidthWith(column_.width) > options_.pageWidth) {
        emitPage();
    }
    page_.push_back(std::move(column_));
    column_ = {};
    columnOpen_ = false;
}

void VerticalPage::emitPage() {
    if (page_.empty()) {
        return;
    }
    const std::int32_t advance = lineHeight_ + options_.spacing;
    std::int32_t height = 0;
    for (const Column& column : page_) {
        const auto count = static_cast<std::int32_t>(column.glyphs.size());
        if (count > 0) {
            // No spacing follows the last glyph: three of 16 pixels at spacing 2 need 52.
            height = std::max(height, (count - 1) * advance + lineHeight_);
        }
    }
    // The sum counts a gap after every column, one too many: two 16-pixel columns with gap 4 make
    // 40 - 4 = 36.
    ArtBitmap bitmap(pageWidthWith(0) - options_.columnGap, std::max(height, 0));
    // The first column stands at the right edge.
    std::int32_t right = bitmap.width();
    for (const Column& column : page_) {
        const std::int32_t left = right - column.width;
        std::int32_t y = 0;
        for (const Glyph& glyph : column.glyphs) {
            // A glyph narrower than its column stands in the column's middle.
            const PlacedGlyph placed{glyph.rows.data(), glyph.width, glyph.stride};
            bitmap.draw(placed, lineHeight_, left + (column.width - glyph.width) / 2, y);
            y += advance;
        }
        right = left - options_.columnGap;
    }
    emitBitmap(bitmap, BitmapPlacement{}, next_);
    page_.clear();
}

void VerticalPage::end() {
    closeColumn();
    // The last page must go on before the next stage hears that the text is over.
    emitPage();
    next_.end();
}

}  // namespace kitvu
