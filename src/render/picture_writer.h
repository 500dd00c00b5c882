// PNG, as far as pure code goes: all the blocks as one one-bit picture, each block below the
// last, as wide as the widest, placed and trimmed as the SVG writer places them. The picture
// is complete only at the end (a PNG names its height first), so the front end takes it from
// the writer then and encodes it (app/png_file.h).
#pragma once

#include <cstdint>
#include <vector>

#include "render/format_writer.h"

namespace kitvu {

struct OneBitPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row by row, 1 ink, 0 blank
};

class PictureWriter final : public FormatWriter {
  public:
    explicit PictureWriter(const RenderOptions& options) : options_(options) {}

    void block(const ArtBlock& block) override;
    void finish() override;
    const OneBitPicture* picture() const override { return &picture_; }

  private:
    struct Row {
        int offset = 0;                 // blank pixels before the first
        std::vector<std::uint8_t> ink;  // one byte a pixel
    };

    RenderOptions options_;
    std::vector<Row> rows_;
    int width_ = 0;
    OneBitPicture picture_;
};

}  // namespace kitvu
