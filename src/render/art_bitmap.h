// A block of art as one bitmap of its own, for the effects that move pixels: spacing and
// overlap, line gaps, vertical pages, flips and turns. The layout's blocks point into the
// glyph sources' bytes; an effect that changes them draws the block into a bitmap, changes
// that, and hands it on as a block again.
#pragma once

#include <cstdint>
#include <vector>

#include "render/art_block.h"
#include "render/effect_options.h"
#include "render/render_options.h"

namespace kitvu {

class ArtBitmap {
  public:
    ArtBitmap() = default;
    ArtBitmap(std::int32_t width, std::int32_t height);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::int32_t stride() const { return stride_; }
    bool at(std::int32_t x, std::int32_t y) const {
        return (bits_[static_cast<std::size_t>(y) * stride_ + x / 8] >> (7 - x % 8)) & 1;
    }
    void set(std::int32_t x, std::int32_t y) {
        bits_[static_cast<std::size_t>(y) * stride_ + x / 8] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    const std::uint8_t* row(std::int32_t y) const {
        return bits_.data() + static_cast<std::size_t>(y) * stride_;
    }

    // Ors the `height` rows of the glyph in with its top left corner at (x, y).
    void draw(const PlacedGlyph& glyph, int height, std::int32_t x, std::int32_t y);
    ArtBitmap transformed(Transform transform) const;

  private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t stride_ = 0;
    std::vector<std::uint8_t> bits_;
};

// The glyphs of the block side by side, `spacing` pixels apart (negative: overlapping), from
// x = 0: the layout's alignment is not part of the picture.
ArtBitmap bitmapOf(const ArtBlock& block, int spacing = 0);

// How a bitmap goes on as blocks: aligned within the width lines were wrapped at, in whole
// cells of `cellPixels`.
struct BitmapPlacement {
    RenderAlign align = RenderAlign::left;
    int cellPixels = 1;
    std::int32_t wrapWidth = 0;
};

// Hands the bitmap on as one block (or, past the rows and pixels a block can hold, as several
// one under the other).
void emitBitmap(const ArtBitmap& bitmap, const BitmapPlacement& placement, BlockSink& next);

}  // namespace kitvu
