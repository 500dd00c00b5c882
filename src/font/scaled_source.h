// A glyph source drawn at another line height: each cell of the source it wraps enlarged by a
// whole factor where the heights allow (Unifont's 16 pixels at 32 or 48), by nearest neighbour
// otherwise, so that a source of one size can stand in for a character at any size. The
// scaled cells can be moved down (or up) to meet the baseline of the other sources of a line.
#pragma once

#include <memory>

#include "font/glyph_source.h"

namespace kitvu {

class ScaledSource : public GlyphSource {
  public:
    // Cells scaled to `size` rows, put `shift` rows down (negative: up) in cells of `height`
    // rows; what leaves the cell is cut off.
    ScaledSource(std::shared_ptr<const GlyphSource> source, std::int16_t size, std::int16_t height,
                 int shift = 0)
        : source_(std::move(source)), size_(size), height_(height), shift_(shift) {}

    std::int16_t lineHeight() const override { return height_; }
    bool holds(char32_t c) const override { return source_->holds(c); }
    bool glyph(char32_t c, GlyphBitmap& out) const override;
    bool concurrent() const override { return source_->concurrent(); }

  private:
    std::shared_ptr<const GlyphSource> source_;
    std::int16_t size_;
    std::int16_t height_;
    int shift_;
};

}  // namespace kitvu
