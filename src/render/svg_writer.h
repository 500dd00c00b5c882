// SVG: one picture of all the blocks, one black rectangle per run of ink in each pixel row.
// The picture's size is known only at the end, so the rectangles are kept until then.
#pragma once

#include <string>

#include "render/format_writer.h"

namespace kitvu {

class SvgWriter final : public FormatWriter {
  public:
    explicit SvgWriter(const RenderOptions& options) : options_(options) {}

    void block(const ArtBlock& block) override;
    void finish() override;

  private:
    bool rowShowsInk(const ArtBlock& block, int row) const;

    RenderOptions options_;
    std::string shapes_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace kitvu
