// The effects that move pixels, each a BlockSink handing its changed blocks on: the pixel
// effect (spacing or overlap between the glyphs, then the flips and turns in the order given)
// and the vertical page (each line a column, top to bottom, the columns from right to left,
// a column going on to the next where the page is not high enough, a page ending where the
// next column would pass its width).
#pragma once

#include <cstdint>
#include <vector>

#include "render/art_bitmap.h"

namespace kitvu {

class PixelEffect final : public BlockSink {
  public:
    PixelEffect(int spacing, std::vector<Transform> transforms, const BitmapPlacement& placement,
                BlockSink& next)
        : spacing_(spacing),
          transforms_(std::move(transforms)),
          placement_(placement),
          next_(next) {}

    void block(const ArtBlock& block) override;
    void end() override { next_.end(); }

  private:
    int spacing_;
    std::vector<Transform> transforms_;
    BitmapPlacement placement_;
    BlockSink& next_;
};

struct VerticalPageOptions {
    std::int32_t pageWidth = 0;   // pixels; 0: unbounded
    std::int32_t pageHeight = 0;  // pixels; 0: unbounded
    int spacing = 0;              // pixels between the glyphs of a column
    int columnGap = 0;            // pixels between columns
};

class VerticalPage final : public BlockSink {
  public:
    VerticalPage(const VerticalPageOptions& options, BlockSink& next)
        : options_(options), next_(next) {}

    // Each block is one whole line of text, unwrapped.
    void block(const ArtBlock& block) override;
    void end() override;

  private:
    struct Glyph {
        std::int16_t width = 0;
        std::vector<std::uint8_t> rows;  // `stride` bytes a row, lineHeight_ rows
        std::int16_t stride = 0;
    };
    struct Column {
        std::vector<Glyph> glyphs;
        std::int32_t width = 0;
    };

    void add(const PlacedGlyph& glyph);
    void closeColumn();
    std::int32_t pageWidthWith(std::int32_t columnWidth) const;
    void emitPage();

    VerticalPageOptions options_;
    BlockSink& next_;
    std::int16_t lineHeight_ = 16;
    std::vector<Column> page_;
    Column column_;
    bool columnOpen_ = false;
};

}  // namespace kitvu
