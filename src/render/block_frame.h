// The rings of blank padding and border lines around every block of art, as the effects stage
// hands them to the writers with each block: one description of how thick each ring is and
// where each border line runs, which the text writers count in cells and the pictures (SVG,
// PNG) in pixels.
#pragma once

#include <span>
#include <vector>

#include "render/art_block.h"
#include "render/effect_options.h"

namespace kitvu {

class BlockFrame {
  public:
    // `layers`: as the options give them, the innermost first.
    explicit BlockFrame(const std::vector<FrameLayer>& layers);

    bool empty() const { return outermostFirst_.empty(); }
    std::span<const FrameLayer> outermostFirst() const { return outermostFirst_; }

    // One side of the frame in cells of text: rows down, terminal columns across (a border is
    // one character each way, a padding cell `cellColumns` columns wide).
    int rows() const;
    int columns(int cellColumns) const;

    // One side of the frame in pixels of a picture: padding as given, a border two pixels wide.
    int pixels() const;

    // A border of a picture: its style and its two pixels' distance in from the framed box's
    // edges.
    struct PictureBorder {
        BorderStyle style = BorderStyle::single;
        int inset = 0;
    };
    // From the innermost out.
    std::span<const PictureBorder> pictureBorders() const { return pictureBorders_; }

  private:
    std::vector<FrameLayer> outermostFirst_;
    std::vector<PictureBorder> pictureBorders_;
};

// The effects' stage after those that move pixels: every block goes on with its frame.
class FrameStage final : public BlockSink {
  public:
    FrameStage(const std::vector<FrameLayer>& layers, BlockSink& next)
        : frame_(layers), next_(next) {}

    void block(const ArtBlock& block) override {
        ArtBlock framed = block;
        framed.frame = &frame_;
        next_.block(framed);
    }
    void end() override { next_.end(); }

  private:
    BlockFrame frame_;
    BlockSink& next_;
};

}  // namespace kitvu
