// What the layout hands on: one line of art as the glyphs that stand side by side on its
// baseline, with where it starts within the width. The effects change blocks and the format
// writers turn them into bytes; neither goes back to the text.
#pragma once

#include <cstdint>
#include <span>

namespace kitvu {

class BlockFrame;

// A glyph as placed on a line: `width` pixels across, rows of `stride` bytes (the most
// significant bit leftmost), as many rows as the block is high. The bytes belong to the stage
// that made them and stay valid until the block has been handed on.
struct PlacedGlyph {
    const std::uint8_t* rows = nullptr;
    std::int16_t width = 0;
    std::int16_t stride = 0;
};

struct ArtBlock {
    std::span<const PlacedGlyph> glyphs;
    std::int16_t height = 0;       // pixel rows of every glyph
    std::int32_t width = 0;        // the glyphs' pixels across
    std::int32_t leftPadding = 0;  // blank pixels before the first glyph (alignment)
    std::int32_t wrapWidth = 0;    // the width lines are wrapped at, in pixels; 0: none
    // The rings around the block, from the frame stage (render/block_frame.h); none: bare.
    const BlockFrame* frame = nullptr;
};

// A stage that takes blocks, each complete, in order.
class BlockSink {
  public:
    virtual ~BlockSink() = default;
    virtual void block(const ArtBlock& block) = 0;
    // The text is over: whatever a stage holds back (a page of vertical text) goes on now.
    virtual void end() {}
};

}  // namespace kitvu
