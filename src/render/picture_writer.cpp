/*
 * Unpacks each block's glyph rows to one byte a pixel and stacks them under the rows gathered so
 * far, while width_ grows to the widest line. finish() then lays the rows out in one buffer, each
 * at its own offset. The glyphs' bytes are read only inside block(), so no pointer to them
 * outlives the call.
 */
#include "render/picture_writer.h"

#include <algorithm>

namespace kitvu {

namespace {

// The leftmost pixel is the highest bit: x = 10 reads byte 1 of the row, shifted right by 5.
bool inked(const PlacedGlyph& glyph, int height, int row, int x) {
    return row < height && ((glyph.rows[row * glyph.stride + x / 8] >> (7 - x % 8)) & 1) != 0;
}

}  // namespace

void PictureWriter::block(const ArtBlock& block) {
    std::vector<Row> rows(static_cast<std::size_t>(block.height));
    for (int row = 0; row < block.height; ++row) {
        Row& out = rows[static_cast<std::size_t>(row)];
        out.offset = block.leftPadding;
        out.ink.reserve(static_cast<std::size_t>(block.width));
        for (const PlacedGlyph& glyph : block.glyphs) {
            for (int x = 0; x < glyph.width; ++x) {
                out.ink.push_back(inked(glyph, block.height, row, x) ? 1 : 0);
            }
        }
    }
    auto blank = [](const Row& row) {
        return std::find(row.ink.begin(), row.ink.end(), 1) == row.ink.end();
    };
    std::size_t top = 0;
    std::size_t bottom = rows.size();
    if (options_.trim) {
        while (top < bottom && blank(rows[top])) {
            ++top;
        }
        while (bottom > top && blank(rows[bottom - 1])) {
            --bottom;
        }
    }
    // Centred or right-aligned art keeps the whole wrap width, so the blank space right of it
    // stays in the picture.
    int lineWidth = block.leftPadding + block.width;
    if (block.wrapWidth > 0 && options_.align != RenderAlign::left) {
        lineWidth = std::max(lineWidth, block.wrapWidth);
    }
    width_ = std::max(width_, lineWidth);
    for (std::size_t row = top; row < bottom; ++row) {
        rows_.push_back(std::move(rows[row]));
    }
}

void PictureWriter::finish() {
    picture_.width = width_;
    picture_.height = static_cast<int>(rows_.size());
    // Padding and the space after shorter rows are not written below, so this fill is their final
    // value.
    picture_.pixels.assign(static_cast<std::size_t>(picture_.width) * rows_.size(),
                           options_.invert ? 1 : 0);
    for (std::size_t y = 0; y < rows_.size(); ++y) {
        const Row& row = rows_[y];
        std::uint8_t* out = picture_.pixels.data() + y * static_cast<std::size_t>(picture_.width);
        for (std::size_t x = 0; x < row.ink.size(); ++x) {
            out[static_cast<std::size_t>(row.offset) + x] =
                static_cast<std::uint8_t>(row.ink[x] != (options_.invert ? 1 : 0));
        }
    }
    rows_.clear();
}

}  // namespace kitvu
