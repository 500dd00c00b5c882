// PNG, as far as pure code goes: each block as the one-bit rows of its line, streamed out as
// records that the front end gathers (out of memory, in a temporary file) and encodes into a
// PNG once the widest line and the whole height are known (batch/picture_png.h). A record is
// self-contained, so a text drawn in parts gives the records of the whole text one after the
// other; the frames, line gaps, scale, inversion and colours are the
// encoder's, from the same options.
//
// A record: a PictureRecordHead, then `rows` rows of (lineWidth + 7) / 8 bytes, the leftmost
// pixel in the highest bit, 1 for ink; the line starts at its left padding (alignment), which
// is blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/format_writer.h"

namespace kitvu {

struct PictureRecordHead {
    std::int32_t lineWidth = 0;  // pixels, the left padding and the wrap width's room included
    std::int32_t rows = 0;       // the block's pixel rows, blank ones trimmed where asked

    std::size_t rowBytes() const { return (static_cast<std::size_t>(lineWidth) + 7) / 8; }
    std::size_t bodyBytes() const { return rowBytes() * static_cast<std::size_t>(rows); }
};

class PictureWriter final : public FormatWriter {
  public:
    explicit PictureWriter(const RenderOptions& options) : options_(options) {}

    void block(const ArtBlock& block) override;

  private:
    RenderOptions options_;
    std::vector<std::uint8_t> rows_;  // the block's rows, packed
};

}  // namespace kitvu
