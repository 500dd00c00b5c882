#include "render/format_writer.h"

#include "render/cell_writer.h"
#include "render/picture_writer.h"
#include "render/svg_writer.h"

namespace kitvu {

std::unique_ptr<FormatWriter> makeFormatWriter(const RenderOptions& options) {
    if (options.format == RenderFormat::svg) {
        return std::make_unique<SvgWriter>(options);
    }
    if (options.format == RenderFormat::png) {
        return std::make_unique<PictureWriter>(options);
    }
    return std::make_unique<CellWriter>(options);
}

unsigned glyphBits(const PlacedGlyph& glyph, int height, int row, int x, int n, unsigned outside) {
    const unsigned all = (1u << n) - 1;
    if (row >= height) {
        return outside != 0 ? all : 0;
    }
    const std::uint8_t* bytes = glyph.rows + static_cast<std::ptrdiff_t>(row) * glyph.stride;
    // Two bytes cover any n <= 8 pixels from x; what lies past the glyph's width is outside.
    // The second is read only where it holds some of the glyph's own pixels: a glyph cut from
    // a wider row has a stride that reaches past its width, and past the row's last byte.
    const int byte = x / 8;
    unsigned pair = static_cast<unsigned>(bytes[byte]) << 8;
    if (byte + 1 < (glyph.width + 7) / 8) {
        pair |= bytes[byte + 1];
    }
    unsigned bits = (pair >> (16 - x % 8 - n)) & all;
    const int past = x + n - glyph.width;
    if (past > 0) {
        const unsigned pastMask = (1u << past) - 1;
        bits = (bits & ~pastMask) | (outside != 0 ? pastMask : 0);
    }
    return bits;
}

}  // namespace kitvu
