/*
 * Keeps a picture as packed bits, the leftmost pixel in the top bit of its byte, and converts
 * between it and blocks of placed glyphs. bitmapOf() measures a block and draws its glyphs into
 * one bitmap, transformed() makes a flipped or turned copy, and emitBitmap() cuts the result into
 * blocks. Those blocks point into the bitmap or into a buffer reused for the next block, so a sink
 * that wants the pixels after its block() returns has to copy them.
 */
#include "render/art_bitmap.h"

#include <algorithm>

namespace kitvu {

namespace {

// A placed glyph's width and a block's height are 16-bit: a bitmap goes on in tiles of this
// many pixels across and blocks of this many rows.
constexpr std::int32_t tilePixels = 4096;
constexpr std::int32_t blockRows = 16384;

}  // namespace

// Negative sizes become 0. The stride is read from width_ and the buffer size from stride_, so the
// members' order of declaration matters; a width of 12 gives 2 bytes a row.
ArtBitmap::ArtBitmap(std::int32_t width, std::int32_t height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      stride_((width_ + 7) / 8),
      bits_(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_)) {}

void ArtBitmap::draw(const PlacedGlyph& glyph, int height, std::int32_t x, std::int32_t y) {
    // The remainder is made non-negative so that the division below is exact for negative x too: x
    // = -3 gives shift 5 and firstByte -1, and the glyph's first three pixels fall off the left
    // edge.
    const int shift = static_cast<int>(((x % 8) + 8) % 8);
    const std::int32_t firstByte = (x - shift) / 8;
    const int fullBytes = glyph.width / 8;
    const int lastBits = glyph.width % 8;
    for (int r = 0; r < height; ++r) {
        const std::int32_t dy = y + r;
        if (dy < 0 || dy >= height_) {
            continue;
        }
        const std::uint8_t* source = glyph.rows + static_cast<std::ptrdiff_t>(r) * glyph.stride;
        std::uint8_t* target = bits_.data() + static_cast<std::size_t>(dy) * stride_;
        // Clips at the row's first and last byte; without it a glyph over the edge would write
        // into a neighbouring row.
        auto put = [&](std::int32_t at, unsigned value) {
            if (at >= 0 && at < stride_ && value != 0) {
                target[at] |= static_cast<std::uint8_t>(value);
            }
        };
        const int bytes = fullBytes + (lastBits != 0 ? 1 : 0);
        for (int k = 0; k < bytes; ++k) {
            unsigned value = source[k];
            if (k == fullBytes) {
                // Drops the padding bits after the glyph's last pixel: with 3 bits left the mask
                // is 0xE0.
                value &= 0xFFu << (8 - lastBits) & 0xFFu;
            }
            // A shifted source byte straddles two target bytes: with shift 5 its top three bits
            // land here and its low five in the next.
            put(firstByte + k, value >> shift);
            if (shift != 0) {
                put(firstByte + k + 1, (value << (8 - shift)) & 0xFF);
            }
        }
    }
    // Bits drawn past the width (an overlap at the right edge) are not part of the picture.
    if (width_ % 8 != 0) {
        // A width of 12 keeps the top four bits of each row's second byte.
        const auto keep = static_cast<std::uint8_t>(0xFFu << (8 - width_ % 8));
        for (std::int32_t r = 0; r < height_; ++r) {
            bits_[static_cast<std::size_t>(r) * stride_ + stride_ - 1] &= keep;
        }
    }
}

ArtBitmap ArtBitmap::transformed(Transform transform) const {
    const bool turned = transform == Transform::rotate90 || transform == Transform::rotate270;
    ArtBitmap out(turned ? height_ : width_, turned ? width_ : height_);
    for (std::int32_t y = 0; y < height_; ++y) {
        for (std::int32_t x = 0; x < width_; ++x) {
            // The new bitmap starts blank, so only inked pixels have to be carried over.
            if (!at(x, y)) {
                continue;
            }
            switch (transform) {
                case Transform::flip:
                    out.set(x, height_ - 1 - y);
                    break;
                case Transform::flop:
                    out.set(width_ - 1 - x, y);
                    break;
                case Transform::rotate180:
                    out.set(width_ - 1 - x, height_ - 1 - y);
                    break;
                case Transform::rotate90:  // the top row becomes the right column
                    // In a picture 3 wide and 2 high, (0, 0) goes to (1, 0) and (2, 1) to (0, 2).
                    out.set(height_ - 1 - y, x);
                    break;
                case Transform::rotate270:  // the top row becomes the left column
                    out.set(y, width_ - 1 - x);
                    break;
            }
        }
    }
    return out;
}

ArtBitmap bitmapOf(const ArtBlock& block, int spacing) {
    std::int32_t width = 0;
    std::int32_t x = 0;
    for (const PlacedGlyph& glyph : block.glyphs) {
        // The maximum is needed for overlaps, where a later glyph may end before an earlier one:
        // widths 16 and 4 at spacing -8 end at 16 and 12. Spacing after the last glyph is not
        // counted.
        width = std::max(width, x + glyph.width);
        x += glyph.width + spacing;
    }
    ArtBitmap bitmap(width, block.height);
    x = 0;
    for (const PlacedGlyph& glyph : block.glyphs) {
        bitmap.draw(glyph, block.height, x, 0);
        x += glyph.width + spacing;
    }
    return bitmap;
}

void emitBitmap(const ArtBitmap& bitmap, const BitmapPlacement& placement, BlockSink& next) {
    std::int32_t padding = 0;
    const std::int32_t room = placement.wrapWidth - bitmap.width();
    if (placement.wrapWidth > 0 && room > 0 && placement.align != RenderAlign::left) {
        // Rounded down to whole cells: 40 pixels of room with 8-pixel cells are 5 cells, so right
        // alignment pads 40 pixels and centring 2 cells, 16 pixels.
        const std::int32_t cells = room / placement.cellPixels;
        padding =
            (placement.align == RenderAlign::right ? cells : cells / 2) * placement.cellPixels;
    }
    // A row too long for a placed glyph's 16-bit stride goes through a copy of its tiles.
    const bool copied = bitmap.stride() > 0x7FFF;
    const std::int32_t tileBytes = tilePixels / 8;
    std::vector<std::uint8_t> copy;
    std::vector<PlacedGlyph> tiles;
    std::int32_t top = 0;
    do {
        // 40000 rows go on as 16384, 16384 and 7232. The loop tests at its end, so a bitmap
        // without rows still sends one block of height 0.
        const std::int32_t rows = std::min(blockRows, bitmap.height() - top);
        tiles.clear();
        if (rows == 0) {
            // nothing to point at: a block of no rows
        } else if (copied) {
            const std::int32_t count = (bitmap.width() + tilePixels - 1) / tilePixels;
            // Sized for all tiles before any pointer into it is taken, since growing it later
            // could move the bytes. The zero fill blanks what a narrower last tile leaves unused.
            copy.assign(static_cast<std::size_t>(count) * tileBytes * rows, 0);
            for (std::int32_t t = 0; t < count; ++t) {
                std::uint8_t* tile = copy.data() + static_cast<std::size_t>(t) * tileBytes * rows;
                const std::int32_t bytes = std::min(tileBytes, bitmap.stride() - t * tileBytes);
                for (std::int32_t r = 0; r < rows; ++r) {
                    std::copy_n(bitmap.row(top + r) + t * tileBytes, bytes,
                                tile + static_cast<std::size_t>(r) * tileBytes);
                }
                tiles.push_back({tile,
                                 static_cast<std::int16_t>(
                                     std::min(tilePixels, bitmap.width() - t * tilePixels)),
                                 static_cast<std::int16_t>(tileBytes)});
            }
        } else {
            // Tiles share the bitmap's rows and stride without a copy, which works because
            // tilePixels is a multiple of 8 and each tile starts on a whole byte. A width of 10000
            // gives tiles of 4096, 4096 and 1808.
            for (std::int32_t x = 0; x < bitmap.width(); x += tilePixels) {
                tiles.push_back(
                    {bitmap.row(top) + x / 8,
                     static_cast<std::int16_t>(std::min(tilePixels, bitmap.width() - x)),
                     static_cast<std::int16_t>(bitmap.stride())});
            }
        }
        ArtBlock block;
        block.glyphs = tiles;
        block.height = static_cast<std::int16_t>(rows);
        block.width = bitmap.width();
        block.leftPadding = padding;
        block.wrapWidth = placement.wrapWidth;
        next.block(block);
        top += rows;
    } while (top < bitmap.height());
}

}  // namespace kitvu
