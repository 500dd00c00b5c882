#include "render/picture_writer.h"

#include <algorithm>
#include <cstring>

namespace kitvu {

namespace {

// ORs `width` pixels of a glyph row into `out` from pixel `at` on; the bits past the glyph's
// width in its last byte are left out.
void putGlyphRow(const std::uint8_t* from, int width, std::uint8_t* out, std::int64_t at) {
    const int shift = static_cast<int>(at % 8);
    std::uint8_t* to = out + at / 8;
    const int bytes = (width + 7) / 8;
    if (shift == 0 && width % 8 == 0) {
        std::memcpy(to, from, static_cast<std::size_t>(bytes));
        return;
    }
    for (int b = 0; b < bytes; ++b) {
        unsigned value = from[b];
        if (const int left = width - 8 * b; left < 8) {
            value &= 0xFFu << (8 - left) & 0xFFu;
        }
        to[b] |= static_cast<std::uint8_t>(value >> shift);
        if (shift != 0 && value != 0) {
            to[b + 1] |= static_cast<std::uint8_t>(value << (8 - shift));
        }
    }
}

}  // namespace

void PictureWriter::block(const ArtBlock& block) {
    PictureRecordHead head;
    head.lineWidth = block.leftPadding + block.width;
    if (block.wrapWidth > 0 && options_.align != RenderAlign::left) {
        head.lineWidth = std::max(head.lineWidth, block.wrapWidth);
    }
    const std::size_t rowBytes = head.rowBytes();
    // One byte of room past the last row, for the spill of a glyph's last byte.
    rows_.assign(rowBytes * static_cast<std::size_t>(block.height) + 1, 0);
    for (int row = 0; row < block.height; ++row) {
        std::uint8_t* out = rows_.data() + rowBytes * static_cast<std::size_t>(row);
        std::int64_t at = block.leftPadding;
        for (const PlacedGlyph& glyph : block.glyphs) {
            // The glyphs fill the block's width; none is drawn past the line's.
            const auto width =
                static_cast<int>(std::min<std::int64_t>(glyph.width, head.lineWidth - at));
            if (width > 0) {
                putGlyphRow(glyph.rows + static_cast<std::ptrdiff_t>(row) * glyph.stride, width,
                            out, at);
            }
            at += glyph.width;
        }
    }
    const auto blank = [&](int row) {
        const std::uint8_t* bytes = rows_.data() + rowBytes * static_cast<std::size_t>(row);
        return std::all_of(bytes, bytes + rowBytes, [](std::uint8_t b) { return b == 0; });
    };
    int top = 0;
    int bottom = block.height;
    if (options_.trim) {
        while (top < bottom && blank(top)) {
            ++top;
        }
        while (bottom > top && blank(bottom - 1)) {
            --bottom;
        }
    }
    head.rows = bottom - top;
    std::string& o = out();
    o.append(reinterpret_cast<const char*>(&head), sizeof head);
    o.append(reinterpret_cast<const char*>(rows_.data()) + rowBytes * static_cast<std::size_t>(top),
             head.bodyBytes());
    handOn();
}

}  // namespace kitvu
